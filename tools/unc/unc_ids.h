#pragma once
// Resource ids of the self-expanding stub (also used by its tests).
#define IDD_UNC_FOLDER 100
#define IDC_UNC_FOLDER 101
#define IDC_UNC_FOLDER_LABEL 102
