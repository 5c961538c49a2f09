#pragma once
// Resource and control ids of the self-extractor's dialog, shared by its resources, its code and
// the tests that drive it.
#define IDD_SFX 100
#define IDC_SFX_CONTENTS 1001
#define IDC_SFX_FOLDER 1002
#define IDC_SFX_BROWSE 1003
#define IDC_SFX_OVERWRITE 1004
// Extract is IDOK, Cancel is IDCANCEL.
