#!/usr/bin/env python3
"""Writes dialogs.rc: the main window templates VPDLG, VPDLGWS, ZFDLG and ZFDLGWS from one table,
and the small dialogs of the shell (tips, input boxes, install-helper offer).
Run: python3 resources/gen_dialogs.py"""
import os

LIST_BASE = 'LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP'
FLAT = 'BS_OWNERDRAW | WS_TABSTOP'
COMBO_EDIT = 'CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP'
# The path combos draw their entries with folder icons.
COMBO_PATH = 'CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP'
COMBO_LIST = 'CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP'

# (id, kind, text, x, y, w, h); the ids are the names of resource_ids.h.
FULL = [
    ('IDC_ZIPFOLDERICON', 'icon', 'ofolder', 1, 17, 8, 6), ('IDC_WORKFOLDERICON', 'icon', 'ofolder', 144, 17, 8, 6),
    ('IDC_ZIPCAPTION', 'static', 'Zip:', 3, 4, 13, 10), ('IDC_FILESCAPTION', 'static', 'Files:', 146, 4, 18, 8),
    ('IDC_FILELIST', 'filelist', '', 149, 30, 134, 170), ('IDC_ZIPLIST', 'ziplist', '', 4, 30, 118, 78),
    ('IDC_CONTENTLIST', 'contentlist', '', 4, 108, 118, 94),
    ('IDC_CLEAR', 'flat', '', 125, 30, 21, 20), ('IDC_NEW', 'flat', '', 125, 50, 21, 20), ('IDC_ZIP', 'flat', '', 125, 70, 21, 20),
    ('IDC_UNZIP', 'flat', '', 125, 90, 21, 20), ('IDC_REFRESH', 'flat', '', 125, 110, 21, 20), ('IDC_DELETE', 'flat', '', 125, 130, 21, 20),
    ('IDC_REMOVE', 'flat', '', 125, 150, 21, 20),
    ('IDC_INFO1', 'static', '', 32, 202, 228, 10), ('IDC_INFO2', 'static', '', 32, 212, 249, 9),
    ('IDC_TOZIPSIDE', 'button', '<', 126, 18, 10, 9), ('IDC_TOWORKSIDE', 'button', '>', 135, 18, 10, 9),
    ('IDC_INFOFRAME', 'group', '', 4, 195, 281, 28), ('IDC_INFOICON', 'icon', 'infico', 8, 203, 18, 16),
    ('IDC_INVERT', 'flat', 'invert', 201, 3, 21, 12), ('IDC_SIZES', 'flat', 'sizes', 222, 3, 21, 12),
    ('IDC_DATES', 'flat', 'dates', 243, 3, 21, 12), ('IDC_SYNCUPD', 'flat', 'sync upd', 62, 3, 21, 12),
    ('IDC_DESCRIBE', 'flat', 'describe', 262, 200, 21, 12),
    ('IDC_FILTER', 'comboedit', '', 167, 3, 32, 78), ('IDC_MODE', 'combolist', '', 18, 3, 41, 80),
    ('IDC_ZIPPATH', 'comboedit', '', 12, 16, 110, 69), ('IDC_WORKPATH', 'comboedit', '', 156, 16, 128, 69),
    ('IDC_PRINT', 'flat', 'print', 264, 3, 21, 12), ('IDC_MULTI', 'flat', 'multi', 83, 3, 21, 12),
    ('IDC_SEND', 'flat', 'send', 125, 3, 21, 12), ('IDC_KEY', 'flat', 'key', 104, 3, 21, 12),
    ('IDC_EXIT', 'flat', '', 125, 170, 21, 20),
]
CONTAINER = [
    ('IDC_ZIPFOLDERICON', 'icon', 'ofolder', 2, 2, 18, 16), ('IDC_WORKPATH', 'comboedit', '', -136, 0, 123, 67),
    ('IDC_ZIPPATH', 'comboedit', '', 16, 1, 168, 56), ('IDC_FILELIST', 'filelist', '', -137, 21, 124, 135),
    ('IDC_ZIPLIST', 'ziplist', '', 3, 38, 185, 10), ('IDC_CONTENTLIST', 'contentlist', '', 3, 48, 185, 112),
    ('IDC_CLEAR', 'flat', '', 53, 15, 23, 21), ('IDC_NEW', 'flat', '', 28, 15, 23, 21), ('IDC_REFRESH', 'flat', '', 78, 15, 23, 21),
    ('IDC_REMOVE', 'flat', '', 3, 15, 23, 21), ('IDC_FULLVIEW', 'flat', '', 103, 15, 23, 21),
    ('IDC_INFO1', 'static', '', 3, 164, 181, 10), ('IDC_INFO2', 'static', '', 4, 174, 180, 10),
    ('IDC_INFOFRAME', 'group', '', 1, 158, 187, 27), ('IDC_EXIT', 'flat', '', 128, 15, 23, 21),
]


def control(c, select):
    cid, kind, text, x, y, w, h = c
    pos = f'{x}, {y}, {w}, {h}'
    if kind == 'icon':
        return f'    ICON            "{text}", {cid}, {x}, {y}, {w}, {h}, SS_ICON'
    if kind == 'static':
        return f'    LTEXT           "{text}", {cid}, {pos}, SS_NOPREFIX'
    if kind == 'group':
        return f'    GROUPBOX        "", {cid}, {pos}'
    if kind == 'button':
        return f'    PUSHBUTTON      "{text}", {cid}, {pos}, WS_TABSTOP'
    if kind == 'flat':
        return f'    CONTROL         "{text}", {cid}, "Button", {FLAT}, {pos}'
    if kind == 'comboedit':
        style = COMBO_PATH if cid in ('IDC_WORKPATH', 'IDC_ZIPPATH') else COMBO_EDIT
        return f'    COMBOBOX        {cid}, {pos}, {style}'
    if kind == 'combolist':
        return f'    COMBOBOX        {cid}, {pos}, {COMBO_LIST}'
    style = f'{LIST_BASE} | {select}'
    if kind in ('contentlist', 'filelist'):
        style += ' | WS_HSCROLL'
    if kind == 'filelist':
        style += ' | LBS_MULTICOLUMN'
    return f'    LISTBOX         {cid}, {pos}, {style}'


def dialog(name, rect, controls, select):
    x, y, w, h = rect
    lines = [
        f'{name} DIALOGEX {x}, {y}, {w}, {h}',
        'STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX',
        'EXSTYLE WS_EX_ACCEPTFILES',
        'CAPTION "Velopak"',
        'CLASS "VPWinDlgClass"',
        'MENU VPWIN',
        'FONT 8, "MS Sans Serif"',
        'BEGIN',
    ]
    lines += [control(c, select) for c in controls]
    lines.append('END')
    return '\n'.join(lines)


# Small dialogs of the shell: the tip dialog, the two input boxes, the install-helper offer and
# the new folder / new zip dialog; the copy engine's progress and overwrite dialogs and the delete
# warning.
EXTRA = r'''
TIPDLG DIALOGEX 40, 40, 244, 112
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Tips"
FONT 8, "MS Sans Serif"
BEGIN
    ICON            "bulb", -1, 8, 8, 21, 20, SS_ICON
    LTEXT           "Did You Know...", IDC_TIPHEADING, 36, 10, 120, 10, SS_NOPREFIX
    EDITTEXT        IDC_TIPTEXT, 36, 24, 200, 58, ES_MULTILINE | ES_READONLY | WS_VSCROLL | NOT WS_TABSTOP
    AUTOCHECKBOX    "Don't display tips next time.", IDC_NOTIPS, 8, 93, 116, 10, WS_TABSTOP
    PUSHBUTTON      "next tip..", IDC_NEXTTIP, 130, 91, 50, 14, WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 186, 91, 50, 14, WS_TABSTOP
END

INPUT DIALOGEX 60, 50, 224, 72
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Input Required"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", IDC_INPUT_PROMPT, 8, 6, 208, 22, SS_NOPREFIX
    EDITTEXT        IDC_INPUT_EDIT, 8, 32, 208, 12, ES_AUTOHSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 110, 52, 50, 14, WS_TABSTOP
    PUSHBUTTON      "Cancel", IDCANCEL, 166, 52, 50, 14, WS_TABSTOP
END

PASSDLG DIALOGEX 60, 50, 224, 72
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Confirm Password:"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", IDC_INPUT_PROMPT, 8, 6, 208, 22, SS_NOPREFIX
    EDITTEXT        IDC_INPUT_EDIT, 8, 32, 208, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 110, 52, 50, 14, WS_TABSTOP
    PUSHBUTTON      "Cancel", IDCANCEL, 166, 52, 50, 14, WS_TABSTOP
END

AUTOINSTALL DIALOGEX 50, 40, 236, 96
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Install Helper"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "g_bigwiz", IDC_GEN_PICTURE1, 6, 6, 40, 40, SS_NOPREFIX | NOT WS_VISIBLE
    LTEXT           "", IDC_GEN_TITLE, 54, 8, 174, 44, SS_NOPREFIX
    AUTOCHECKBOX    "display this message in the future", IDC_GEN_FUTURE, 54, 58, 174, 10, WS_TABSTOP
    DEFPUSHBUTTON   "Yes", IDYES, 120, 76, 50, 14, WS_TABSTOP
    PUSHBUTTON      "No", IDNO, 178, 76, 50, 14, WS_TABSTOP
END

PROGBAR DIALOGEX 60, 40, 212, 92
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE
CAPTION "Progress"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Copying:", IDC_BAR_TITLE, 8, 6, 196, 9, SS_NOPREFIX
    LTEXT           "", IDC_BAR_ITEM, 8, 16, 196, 9, SS_NOPREFIX | SS_PATHELLIPSIS
    LTEXT           "", IDC_BAR_FRAME, 8, 28, 196, 10, NOT WS_VISIBLE
    LTEXT           "curr. item", -1, 8, 44, 60, 9
    LTEXT           "0", IDC_BAR_COUNT, 70, 44, 50, 9, SS_NOPREFIX
    LTEXT           "k-bytes processed this item", -1, 8, 54, 100, 9
    LTEXT           "", IDC_BAR_KBYTES, 110, 54, 60, 9, SS_NOPREFIX
    LTEXT           "total items", -1, 8, 64, 60, 9
    LTEXT           "1", IDC_BAR_TOTAL, 70, 64, 50, 9, SS_NOPREFIX
    PUSHBUTTON      "Cancel", IDCANCEL, 154, 72, 50, 14, WS_TABSTOP
END

OVERDLG DIALOGEX 50, 40, 260, 104
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Overwrite File?"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", IDC_GEN_TITLE, 8, 6, 244, 70, SS_NOPREFIX
    DEFPUSHBUTTON   "Yes", IDOK, 8, 84, 56, 14, WS_TABSTOP
    PUSHBUTTON      "Yes to All", IDC_OVER_YESTOALL, 70, 84, 56, 14, WS_TABSTOP
    PUSHBUTTON      "No", IDC_OVER_NO, 132, 84, 56, 14, WS_TABSTOP
    PUSHBUTTON      "Cancel", IDCANCEL, 194, 84, 56, 14, WS_TABSTOP
END

DELEDLG DIALOGEX 50, 30, 270, 150
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "WARNING: Deletion by this method does NOT allow recycle!"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", IDC_GEN_ENTRY, 8, 6, 254, 18, SS_NOPREFIX
    EDITTEXT        IDC_GEN_TITLE, 8, 26, 254, 78, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL
    LTEXT           "Note: To ""recycle"" instead, cancel this action and ""drag"" items to recycle bin.", -1, 8, 108, 254, 18, SS_NOPREFIX
    DEFPUSHBUTTON   "OK", IDOK, 150, 130, 50, 14, WS_TABSTOP
    PUSHBUTTON      "Cancel", IDCANCEL, 212, 130, 50, 14, WS_TABSTOP
END

NEWDIR DIALOGEX 60, 40, 236, 92
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "New Folder or ZIP File"
FONT 8, "MS Sans Serif"
BEGIN
    ICON            "newico", IDC_NEWDIR_FOLDERICON, 8, 8, 21, 20, SS_ICON
    ICON            "anicon", IDC_NEWDIR_ZIPICON, 8, 8, 21, 20, SS_ICON
    LTEXT           "Name:", -1, 36, 8, 40, 8, SS_NOPREFIX
    EDITTEXT        IDC_NEWDIR_NAME, 36, 18, 192, 12, ES_AUTOHSCROLL | WS_TABSTOP
    AUTORADIOBUTTON "Normal File Folder", IDC_NEWDIR_FOLDER, 36, 36, 90, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "New ZIP File Archive", IDC_NEWDIR_ZIP, 130, 36, 98, 10
    AUTOCHECKBOX    "record multi-computer sync targets (clone_folders.ini)", IDC_NEWDIR_CLONE, 36, 52, 192, 10, WS_GROUP | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 120, 72, 50, 14, WS_TABSTOP
    PUSHBUTTON      "Cancel", IDCANCEL, 178, 72, 50, 14, WS_TABSTOP
END
'''


def main():
    one_click = 'LBS_MULTIPLESEL'
    extended = 'LBS_EXTENDEDSEL'
    parts = ['// Generated by gen_dialogs.py from its control table; edit the table, not this file.', '']
    parts.append(dialog('VPDLG', (23, 14, 288, 225), FULL, one_click))
    parts.append(dialog('VPDLGWS', (23, 14, 288, 225), FULL, extended))
    parts.append(dialog('ZFDLG', (24, 13, 191, 187), CONTAINER, one_click))
    parts.append(dialog('ZFDLGWS', (24, 13, 191, 187), CONTAINER, extended))
    parts.append(EXTRA.strip())
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'dialogs.rc'), 'w', newline='\n') as f:
        f.write('\n\n'.join(parts) + '\n')


if __name__ == '__main__':
    main()
