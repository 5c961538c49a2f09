#pragma once
// Ids shared by the resources, the code and the tests.  The numbers are the program's command and
// control numbers and must not change.

// Controls of the main window.
#define IDC_FILELIST 101
#define IDC_ZIPLIST 102
#define IDC_CONTENTLIST 103
#define IDC_INFO1 108
#define IDC_FILTER 109
#define IDC_WORKPATH 110
#define IDC_ZIPPATH 111
#define IDC_MODE 113
#define IDC_DATES 132
#define IDC_DESCRIBE 134
#define IDC_INFO2 140
#define IDC_SYNCUPD 141
#define IDC_SIZES 148
#define IDC_INVERT 149
#define IDC_PRINT 151
#define IDC_INFOFRAME 154
#define IDC_MULTI 181
#define IDC_SEND 182
#define IDC_KEY 183
#define IDC_CLEAR 201
#define IDC_NEW 202
#define IDC_DELETE 205
#define IDC_ZIP 206
#define IDC_UNZIP 207
#define IDC_REMOVE 208
#define IDC_FULLVIEW 209
#define IDC_EXIT 210
#define IDC_TOZIPSIDE 211
#define IDC_TOWORKSIDE 212
#define IDC_REFRESH 131
#define IDC_INFOICON 220
#define IDC_ZIPCAPTION 221
#define IDC_FILESCAPTION 222
#define IDC_ZIPFOLDERICON 223
#define IDC_WORKFOLDERICON 224

// Timers of the main window.
#define IDT_OPENPENDINGZIP 101
#define IDT_STARTMAILSLOT 102
#define IDT_POLLMAILSLOT 103
#define IDT_PUMP 1001
