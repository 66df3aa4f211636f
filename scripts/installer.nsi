; The Windows installer, built by scripts/package: a per-user install without administrator
; rights, a Start menu entry, and an uninstaller that removes exactly the files it installed
; (and the program's log beside them), never the user's settings or backup sets.
; makensis -DVERSION=... -DPAYLOAD=<deployed folder> -DFILES=<install list> -DREMOVALS=<uninstall list>
;          -DOUTFILE=<installer>
Unicode true
; A 64-bit installer: the program is 64-bit, and so is the Wine it is checked under.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesvane"

Name "Tesvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tesvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Tesvane"
    SetShellVarContext current
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\Tesvane.lnk" "$INSTDIR\tesvane.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tesvane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tesvane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    ; File by file, then folders only when empty: whatever else the user put there stays.
    !include "${REMOVALS}"
    Delete "$INSTDIR\cleaner.log"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Tesvane.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
