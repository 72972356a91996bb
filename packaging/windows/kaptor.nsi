; The Windows installer of Kaptor, made by makensis (packaging/windows/KaptorWindowsPackage.cmake
; passes the defines below). A per-user installation: no administrator rights, everything under
; the user's own folders and HKCU, so that any user can install, update and remove it.
;
;   VERSION   the version shown in Apps & features ("1.04")
;   PROGRAM   kaptor.exe to install
;   HELP      Kaptor.hlp; HELP_EN the English help file, when the tree has one
;   README    readme.txt
;   OUTFILE   the installer to write
;
; Command line of the installer:  /S  silent;  /AUTOSTART=1  start Kaptor at log-on (silent or
; not; /AUTOSTART=0 leaves it off, the default);  /D=folder  another folder (last, unquoted).
; The uninstaller takes /S as well.
;
; The installed copy keeps its settings in %APPDATA%\Kaptor\kaptor.ini and saves in
; Pictures\Kaptor; the program decides that from where it lies. Nothing here writes a kaptor.ini
; beside the program, and the uninstaller leaves both folders to the user.

; A 64-bit installer for the 64-bit program: it runs on every system the program runs on, and
; also where no 32-bit layer is there (Wine without its 32-bit half).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP "Kaptor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PUBLISHER "Kaptor developers"

Name "${APP}"
BrandingText "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
; An update goes where the last installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\kaptor.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The user's interface language chooses among these (Kaptor's own interface is Japanese).
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString TextProgram ${LANG_JAPANESE} "Kaptor"
LangString TextProgram ${LANG_ENGLISH} "Kaptor"
LangString TextAutostart ${LANG_JAPANESE} "ログオン時に Kaptor を起動する"
LangString TextAutostart ${LANG_ENGLISH} "Start Kaptor when I log on"
LangString StillRunning ${LANG_JAPANESE} "Kaptor が終了しません。タスクトレイのメニューから終了してから、もう一度実行してください。"
LangString StillRunning ${LANG_ENGLISH} "Kaptor is still running. Quit it from its tray menu, then try again."
LangString WriteFailed ${LANG_JAPANESE} "Kaptor のファイルを書き込めませんでした:"
LangString WriteFailed ${LANG_ENGLISH} "Kaptor's files could not be written:"

; A running kaptor.exe cannot be replaced or removed: when the installed one is in use, ask it to
; end (kaptor --quit, as its tray menu's exit does, so it writes its settings) and wait until the
; file is free, which is only once the process has gone. Sets the error flag when it is still in
; use after ten seconds. A Kaptor started from another folder is left alone.
!macro QuitKaptor UN
Function ${UN}QuitKaptor
    Push $0
    Push $1
    ClearErrors
    ${If} ${FileExists} "$INSTDIR\kaptor.exe"
        FileOpen $0 "$INSTDIR\kaptor.exe" a
        ${If} ${Errors}
            ExecWait '"$INSTDIR\kaptor.exe" --quit'
            ; A Kaptor that does not take --quit (an older build) ends as well when its hidden
            ; main window is closed.
            FindWindow $0 "TKaptorMainForm" "Kaptor"
            ${If} $0 P<> 0
                SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
            ${EndIf}
            StrCpy $1 0
            ${Do}
                ClearErrors
                FileOpen $0 "$INSTDIR\kaptor.exe" a
                ${IfNot} ${Errors}
                    ${Break}
                ${EndIf}
                ${If} $1 >= 100
                    ${Break}
                ${EndIf}
                Sleep 100
                IntOp $1 $1 + 1
            ${Loop}
        ${EndIf}
        ${IfNot} ${Errors}
            FileClose $0
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro QuitKaptor ""
!insertmacro QuitKaptor "un."

Section "!$(TextProgram)" SecMain
    SectionIn RO
    Call QuitKaptor
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    ClearErrors
    File "/oname=kaptor.exe" "${PROGRAM}"
    File "/oname=Kaptor.hlp" "${HELP}"
!ifdef HELP_EN
    File "/oname=Kaptor.en.hlp" "${HELP_EN}"
!endif
    File "/oname=readme.txt" "${README}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(WriteFailed) $INSTDIR" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}

    ; One entry at the top of the user's Start menu, as Windows 10 and 11 list programs.
    SetShellVarContext current
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\kaptor.exe" "" "$INSTDIR\kaptor.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\kaptor.exe",0'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://kaptor.example/"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    ; An update without the log-on start takes away the one an earlier installation made.
    DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
SectionEnd

Section /o "$(TextAutostart)" SecAutostart
    WriteRegStr HKCU "${RUN_KEY}" "${APP}" '"$INSTDIR\kaptor.exe"'
SectionEnd

Function .onInit
    SetShellVarContext current
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "1"
            SectionSetFlags ${SecAutostart} ${SF_SELECTED}
        ${Else}
            SectionSetFlags ${SecAutostart} 0
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; Takes away exactly what the installer put there. The settings (%APPDATA%\Kaptor), the saves
; (Pictures\Kaptor, or wherever the user pointed them) and anything else the user left in the
; program's folder stay.
Section "Uninstall"
    Call un.QuitKaptor
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    Delete "$INSTDIR\kaptor.exe"
    Delete "$INSTDIR\Kaptor.hlp"
    Delete "$INSTDIR\Kaptor.en.hlp"
    Delete "$INSTDIR\readme.txt"
    Delete "$SMPROGRAMS\${APP}.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
