; The Windows installer of Velopak.  Built by cmake (installer/CMakeLists.txt) with:
;   makensis -DBIN=<program folder> -DVERSION=<x.y.z> -DOUT=<setup.exe> velopak.nsi
; Installs for all users (with administrator rights) or for the current user (/CurrentUser, or the
; choice on the first page); /S installs silently, /D=<folder> (last) chooses the folder.
; The uninstaller is UNINSTAL.EXE in the program folder, which is the name velopak.exe -uninstall
; starts.  No file association is made.
Unicode true
; A 64-bit installer for a 64-bit program (and Wine prefixes without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Velopak"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velopak"
!define SETTINGS_KEY "Software\Velopak"

Name "${PRODUCT}"
OutFile "${OUT}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\velopak.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "The Velopak developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 The Velopak developers"

Function .onInit
  SetRegView 64
  ; /D= sets the folder before this runs; the install mode must not replace it.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Velopak"
  SetOutPath "$INSTDIR"
  File "${BIN}\velopak.exe"
  File "${BIN}\zip.exe"
  File "${BIN}\unzip.exe"
  File "${BIN}\compress.exe"
  File "${BIN}\desc.exe"
  File "${BIN}\hex.exe"
  File "${BIN}\UZSFX32.EXE"
  File "${BIN}\UNC32.EXE"
  !if /FileExists "${BIN}\vpwnew.zip"
    File "${BIN}\vpwnew.zip"
  !endif
  !if /FileExists "${BIN}\help\*.*"
    File /r "${BIN}\help"
  !endif
  WriteUninstaller "$INSTDIR\UNINSTAL.EXE"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\velopak.exe"
  ${If} ${FileExists} "$INSTDIR\help\index.html"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} user's guide.lnk" "$INSTDIR\help\index.html"
  ${EndIf}
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\UNINSTAL.EXE"

  ; SHCTX is HKLM for all users and HKCU for the current user.
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Velopak developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velopak.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\UNINSTAL.EXE"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\UNINSTAL.EXE" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The settings files the program writes: the profile files in the Windows folder or in the
; application-data folder, and the record files in the program folder.
!macro RemoveSettingsIn folder
  Delete "${folder}\vpwin.ini"
  Delete "${folder}\vpwsizes.ini"
  Delete "${folder}\vpwsubsync.ini"
  Delete "${folder}\desc.ini"
  Delete "${folder}\desctemp.ini"
  Delete "${folder}\vpwbase.ini"
  Delete "${folder}\vpwdirs.ini"
!macroend

Section "Uninstall"
  Delete "$INSTDIR\velopak.exe"
  Delete "$INSTDIR\zip.exe"
  Delete "$INSTDIR\unzip.exe"
  Delete "$INSTDIR\compress.exe"
  Delete "$INSTDIR\desc.exe"
  Delete "$INSTDIR\hex.exe"
  Delete "$INSTDIR\UZSFX32.EXE"
  Delete "$INSTDIR\UNC32.EXE"
  Delete "$INSTDIR\vpwnew.zip"
  Delete "$INSTDIR\vpwin.arg"
  RMDir /r "$INSTDIR\help"
  Delete "$INSTDIR\UNINSTAL.EXE"

  ; The user's settings stay unless the user says otherwise (a silent uninstall keeps them).
  MessageBox MB_YESNO|MB_ICONQUESTION "Also remove your Velopak settings (vpwin.ini and the other settings files)?" /SD IDNO IDNO keep
    !insertmacro RemoveSettingsIn "$INSTDIR"
    !insertmacro RemoveSettingsIn "$WINDIR"
    SetShellVarContext current
    !insertmacro RemoveSettingsIn "$APPDATA\Velopak"
    RMDir "$APPDATA\Velopak"
    ${If} $MultiUser.InstallMode == "AllUsers"
      SetShellVarContext all
    ${EndIf}
  keep:
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} user's guide.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"
SectionEnd
