; The Windows installer of the Ровик-15 manager (makensis, Modern UI 2, Russian).
;
;   makensis -DVERSION=1.0.0 -DSTAGE=DIR -DICON=FILE -DOUTFILE=FILE RovikManager.nsi
;
; STAGE holds the files to install: RovikManager.exe, lame_enc.dll and the
; encoder's licence and build note. The uninstaller removes exactly these, the
; Start menu entry and the Programs and Features entry; the users' settings
; (HKCU\Software\Vorlent Labs\Rovik-15 Manager) and their key containers stay.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Менеджер диктофона Ровик-15"
!define PUBLISHER "Vorlent Labs"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Rovik-15 Manager"
; The manager's single-instance mutex: present while a copy runs.
!define INSTANCE_MUTEX "Global\9D2E41C7-3B8A-4F06-B5E2-71C0A4D83F19"
!define SYNCHRONIZE 0x00100000

Name "${PRODUCT}"
Caption "Установка — ${PRODUCT}"
UninstallCaption "Удаление — ${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vorlent Labs\Rovik-15 Manager"
RequestExecutionLevel admin
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Rovik-15 Manager"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка: ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Прервать установку?"
; The standard title runs to three lines with this name and loses the last one.
!define MUI_WELCOMEPAGE_TITLE "Установка менеджера диктофона Ровик-15"
!define MUI_FINISHPAGE_RUN "$INSTDIR\RovikManager.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

!define RUNNING_TEXT "${PRODUCT} запущен. Закройте его и повторите."

; Installing or removing files under a running manager would leave it half old,
; half new (or fail on the locked exe): refuse with a clear message instead.
!macro RefuseWhileRunning
    ; Another user's copy shows as a mutex this user may not open (access denied, 5).
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${INSTANCE_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $0 P<> 0
    ${OrIf} $1 = 5
        ${If} $0 P<> 0
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
        MessageBox MB_OK|MB_ICONEXCLAMATION "${RUNNING_TEXT}" /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro RefuseWhileRunning
    SetShellVarContext all
FunctionEnd

Function un.onInit
    !insertmacro RefuseWhileRunning
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${STAGE}\RovikManager.exe"
    File "${STAGE}\lame_enc.dll"
    File "${STAGE}\lame_enc-COPYING.txt"
    File "${STAGE}\lame_enc-README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\RovikManager.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\RovikManager.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\RovikManager.exe"
    Delete "$INSTDIR\lame_enc.dll"
    Delete "$INSTDIR\lame_enc-COPYING.txt"
    Delete "$INSTDIR\lame_enc-README.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: whatever else someone put there stays.
    RMDir "$INSTDIR"
    RMDir "$INSTDIR\.."
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
