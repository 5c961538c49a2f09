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
#define IDT_LAUNCHED 978
#define IDT_EXTERNAL1 979
#define IDT_EXTERNAL2 980
#define IDT_INSTALLHELPER 987
#define IDT_JOBWATCH 981  // a started companion program is watched until it ends
#define IDT_CLIPREFRESH 99
#define IDT_DROPREFRESH 100
#define IDT_HOVER 9875
#define IDT_DEFERREDCOMMAND 983  // a command that came before the window was shown runs once it is

// Commands of the menus and buttons.  A menu item that does what a button does carries the
// button's IDC_ id.
#define IDM_ENTER 1
#define IDM_ESCAPE 2
#define IDM_OPEN_ZIP 114
#define IDM_FIND_FIRST 115  // 115-116: the Find commands
#define IDM_FIND 116
#define IDM_MAKEEXE 119
#define IDM_HELP 124
#define IDM_CANCEL 127
#define IDM_VIEWTEXT 128
#define IDM_DESCRIPTION 134
#define IDM_MODE_ZIP 135
#define IDM_MODE_COMPRESS 136
#define IDM_MODE_COPY 137
#define IDM_MODE_SPLIT 138
#define IDM_MODE_MIME 139
#define IDM_SYNCADDED 142  // sync: updates and additions (141, IDC_SYNCUPD, is updates only)
#define IDM_SYNCBOTH 143
#define IDM_RENAME 144
#define IDM_REMOVEFOLDER 145
#define IDM_TIPS 146
#define IDM_BALLOONS 147
#define IDM_BOLD 152
#define IDM_LARGER 153
#define IDM_SELECT_ONECLICK 155
#define IDM_SELECT_EXTENDED 156
#define IDM_GOTOSOURCE 157
#define IDM_RENAMEZIP 159
#define IDM_SAVEAS 160
#define IDM_IHELP_OFF 164
#define IDM_IHELP_ON 165
#define IDM_SELECTALL 168
#define IDM_SPLIT 169
#define IDM_MERGE 170
#define IDM_VIEW_FULL 171
#define IDM_VIEW_CONTAINER 172
#define IDM_VIEW_ZIPFILES 173
#define IDM_RESETSIZE 174
#define IDM_CLEAR 175
#define IDM_COPYPROMPT 176
#define IDM_OVERPROMPT 177
#define IDM_SYNCPROMPT 178
#define IDM_SMALLER 184
#define IDM_DEFAULTFONT 185
#define IDM_SYSFONT 186
#define IDM_CHECKVERSION 198
#define IDM_NEWZIP 203
#define IDM_MODEDEFAULT 214
#define IDM_PASTE 215
#define IDM_COPY 216
#define IDM_CUT 217
#define IDM_VIEWBINARY 254
#define IDM_ANNOTATE 255
#define IDM_SYNCMORE_FIRST 256  // 256-257: continuing a sync
#define IDM_SYNCCONTINUE 257
#define IDM_SETSOURCE 258
#define IDM_CLONEWIZARD 260  // 260-265: the clone wizard
#define IDM_MACHINENAME 261
#define IDM_CLONE_ASSOCIATE 263
#define IDM_CLONE_FINDSPECIAL 264
#define IDM_CLONE_LAST 265
#define IDM_REMEMBERPATHS 266  // 266-267: clone folder paths
#define IDM_REMEMBERPATHS_LAST 267
#define IDM_OPEN_LEFT_FOLDER 276
#define IDM_OPEN_RIGHT_FOLDER 277
#define IDM_SYNCMULTIPLE 278
#define IDM_EXPLORE 280
#define IDM_COPYDATE 281
#define IDM_SETDATE 282
#define IDM_RUNWITH_OPTIONS 299  // "Add/remove..." of the "Run with" popups
#define IDM_RUNWITH_FIRST 300    // the programs of "Run with", added at run time
#define IDM_RUNWITH_LAST 329
#define IDM_NEWDOC_FIRST 350  // the document types of the "New" popups, added at start
#define IDM_NEWDOC_LAST 399
#define IDM_DRIVE_NOT_READY 901  // posted while drawing a drive whose free space cannot be read
#define IDM_MEMORY_OPTIONS 4000

// The progress dialog PROGBAR, the overwrite dialog OVERDLG and the delete dialog DELEDLG.
#define IDC_BAR_FRAME 101
#define IDC_BAR_ITEM 102
#define IDC_BAR_TITLE 103
#define IDC_BAR_COUNT 105
#define IDC_BAR_KBYTES 106
#define IDC_BAR_TOTAL 107
#define IDC_BAR_SETPOS 100
#define IDC_OVER_YESTOALL 6
#define IDC_OVER_NO 7

// Commands of the zip jobs, viewing and the install helper.
#define IDM_FIX 162
#define IDM_ZIPOPTIONS 163
#define IDM_UNZIPOPTIONS 166
#define IDM_REMOVEDRAG 179  // entries dragged out of the content list with a move
#define IDM_SYNCREMOVE 250  // the sync dialogs' remove and view buttons
#define IDM_SYNCVIEW 251
#define IDM_UNZIPRUN 275
#define IDM_MEMORIZED 4000
#define IDM_MEMORIZED_LAST 4098

// Tip dialog, the new folder dialog NEWDIR and the generic dialogs.
#define IDC_TIPTEXT 103
#define IDC_TIPHEADING 104
#define IDC_NEXTTIP 117
#define IDC_NOTIPS 146
#define IDC_INPUT_EDIT 101
#define IDC_INPUT_PROMPT 102
#define IDC_NEWDIR_FOLDER 102
#define IDC_NEWDIR_ZIP 103
#define IDC_NEWDIR_NAME 106
#define IDC_NEWDIR_FOLDERICON 201
#define IDC_NEWDIR_ZIPICON 202
#define IDC_NEWDIR_CLONE 258
#define IDC_GEN_BROWSE1 72
#define IDC_GEN_BROWSE2 73
#define IDC_GEN_BROWSE3 74
#define IDC_GEN_ENTRY 75
#define IDC_GEN_TITLE 76
#define IDC_GEN_LIST 77
#define IDC_GEN_CHECK8 78
#define IDC_GEN_CHECK4 79
#define IDC_GEN_CHECK2 80
#define IDC_GEN_CHECK1 81
#define IDC_GEN_SUPPRESSED 82
#define IDC_GEN_FUTURE 83
#define IDC_GEN_PICTURE2 98
#define IDC_GEN_PICTURE1 99

// The clone wizard pages CLONE1-CLONE6 (run by GenDlg): besides OK and Cancel each page ends with
// one of these.
#define IDC_CLONE_BUTTON6 6
#define IDC_CLONE_BUTTON7 7
#define IDC_CLONE_UNDO 89
#define IDC_CLONE_BACK 90
// The sync help pages' button that calls the mail folder and address book helpers.
#define IDC_SYNC_CLONEHELPER 130

// The sync dialog SYNCDLG.
#define IDC_SYNC_NEWLEFT 103   // left-only items (or duplicates)
#define IDC_SYNC_NEWRIGHT 101  // right-only items (or duplicates)
#define IDC_SYNC_LEFTNAME 102
#define IDC_SYNC_RIGHTNAME 110
#define IDC_SYNC_LEFTLABEL 273
#define IDC_SYNC_RIGHTLABEL 274
#define IDC_SYNC_SKIP 7
#define IDC_SYNC_ALWAYSSKIP 6
#define IDC_SYNC_SELECTLEFT 149
#define IDC_SYNC_SELECTRIGHT 168
#define IDC_SYNC_CONSIDERALL 105
#define IDC_SYNC_DUPLICATES 272
#define IDC_SYNC_VIEWFILES 115
#define IDC_SYNC_DELETEFILES 205
#define IDC_SYNC_DISREGARD 218
#define IDC_SYNC_VIEW 219
#define IDC_SYNC_REMOVE 208
#define IDC_SYNC_OPTIONS 252
#define IDC_SYNC_SETFOLDER 258
#define IDC_SYNC_HELP 260
#define IDT_SYNCSCAN 1
#define IDT_SYNCNEXT 982  // a run of syncs moves to its next item
// Results of the sync dialog besides IDOK and IDCANCEL.
#define SYNC_SKIPPED 2
#define SYNC_SKIPPED_ALWAYS 3
#define SYNC_PATH_CLEARED 269

// The changed-items dialog CHGDLG.
#define IDC_CHG_TEXT 108
#define IDC_CHG_NOTE 135
#define IDC_CHG_ZIPICON 206
#define IDC_CHG_UNZIPICON 207
#define IDC_CHG_LIGHT 123
#define IDC_CHG_QUESTION 124
#define IDC_CHG_NOW 270
#define IDC_CHG_SKIP 271
#define IDC_CHG_SUPPRESS 146
#define IDC_CHG_OVERWRITE 177
#define IDC_CHG_LIST 101

// The folder options dialog FOLDEROPTIONS: buttons 1 "Skip File", 2, 6 "Yes", 7 "No".
#define IDC_FOPT_TEXT 135
#define IDC_FOPT_ALWAYSNO 253
#define IDC_FOPT_ALWAYSYES 252
#define IDC_FOPT_COLLAPSE 279
#define IDC_FOPT_SETHERE 259
#define IDC_FOPT_CLEAR 269
#define IDC_FOPT_CONTENTS 280  // compare contents (CRC-32) of pairs whose times agree

// The Find dialog FINDLG.
#define IDC_FIND_INZIPS 701
#define IDC_FIND_FILES 702
#define IDC_FIND_TEXT 703
#define IDC_FIND_FOLDERS 704
#define IDC_FIND_TYPE 705
#define IDC_FIND_NAME 707
#define IDC_FIND_RESULTS 708
#define IDC_FIND_SELECT 709
#define IDC_FIND_LABEL1 712
#define IDC_FIND_LABEL2 713

// File lock dialog (KEYDLG).
#define IDC_KEY_FILE 101       // the file's full path
#define IDC_KEY_MINE 108       // this computer's key
#define IDC_KEY_OTHER 110      // the other person's key
#define IDC_KEY_PASSWORD 183   // password or PIN
#define IDC_KEY_PASSONLY 951   // "Use Password Only"
#define IDC_KEY_OPENICON 901
#define IDC_KEY_LOCKICON 902
#define IDC_FIND_PATH 110
#define IDC_FIND_STATUS 108

// Private messages of the main window.  Each is a read-only query: it answers from the window's
// state and changes nothing, so any process may send it (the GUI tests do).
#define VPM_QUERY_BUTTON 0x8101      // wParam control id -> bitmap number + 1, 0 blank, -1 not a flat button
#define VPM_QUERY_BUTTONCMD 0x8102   // wParam control id -> the command id a click sends
#define VPM_QUERY_STATE 0x8103       // wParam VPQ_* -> value
#define VPM_QUERY_MENU 0x8106        // wParam menu id -> 1 checked, 0 not, -1 no such item
#define VPM_QUERY_DROPROW 0x8107     // wParam list id, lParam client x, y of the list -> row or -1
#define VPM_QUERY_COMMAND 0x810A     // wParam command id -> 1 handled, 2 not built yet, 0 no row
#define VPM_QUERY_DISPATCHED 0x810B  // wParam command id -> times it reached a row of the command table
// wParam row index of the command table -> MAKELONG(first id, last id) of that row; 0 past the last row.
#define VPM_QUERY_COMMAND_TABLE 0x810E
// wParam list id, lParam the asking process's id -> bytes of the list's rows (each row's UTF-8 text
// and a 0 byte), written after the first 8 bytes of that process's shared block named
// "Local\VelopakRows.<pid>" when they fit (those 8 bytes hold the block's size); -1 without such
// a block.  The three lists keep no texts of their own (LBS_NODATA), so LB_GETTEXT cannot read them.
#define VPM_QUERY_ROWS 0x810F
// wParam list id, lParam row -> 1 the row shows the copy mark, 2 the cut mark, 0 neither.
#define VPM_QUERY_ROWMARK 0x8110
// wParam list id -> the performance counter when the list first painted rows after it was emptied
// (LB_RESETCONTENT), 0 when it has not yet: what the user sees of a listing, for the benches.
#define VPM_QUERY_FIRSTPAINT 0x8111

#define VPQ_MODE 1
#define VPQ_CONTENT_HIDDEN 2
#define VPQ_BUSY 3
#define VPQ_CANCEL_FLAG 4
#define VPQ_COMMAND_COUNT 5
#define VPQ_LAST_COMMAND 6
#define VPQ_SPLIT_FLAG 7
#define VPQ_USED 8
#define VPQ_FONT_SIZE 9
#define VPQ_BASE_UNIT 10
#define VPQ_TIP_SHOWN 11
#define VPQ_INSTALLER 12        // installer at the top of the open zip: 0 none, 1 install.exe, 2 setup.exe
#define VPQ_LAST_DISPATCHED 13  // the last command id that reached a row of the command table
#define VPQ_DISPATCH_COUNT 14   // commands that reached a row
#define VPQ_POPUP_CONTEXT 15
#define VPQ_PROGRESS_SHOWN 16  // the progress dialog exists
#define VPQ_JOB_RUNNING 17     // a companion program's end is awaited
#define VPQ_SYNC_STATE 18      // sync: 0 none, 1 its dialog is open, 2 a sub-folder sync is shown
#define VPQ_DRAG_SOURCE 19     // the list a drag of the program runs from, 0 when none runs
#define VPQ_DROP_ROW 20        // the drop row a drag rests on: MAKELONG(row, list id), -1 when none
