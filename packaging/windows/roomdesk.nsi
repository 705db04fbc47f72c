; The Windows installer: roomdesk.exe and roomdesk-cli.exe in Program Files\roomdesk, a Start-menu
; shortcut under the Chinese and the English name, an uninstaller and its entry in the system's
; list of programs. Built by scripts/windows-build.sh:
;   makensis -INPUTCHARSET UTF8 -DBUILD=<build-windows> -DOUT=<setup.exe> roomdesk.nsi
; The uninstaller removes what the installer put there and nothing else: the settings, the audit
; trail and the cookies that the programs keep in %APPDATA%\roomdesk stay.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; A window larger than either program, so that the code both carry is stored once.
SetCompressorDictSize 16
RequestExecutionLevel admin

!define APP "roomdesk"
!define NAME_ZH "直播间房主助手"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\roomdesk"

Name "${NAME_ZH} (${APP})"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\${APP}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "roomdesk"
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${BUILD}/tools/win32/roomdesk.exe"
  File "${BUILD}/tools/cli/roomdesk-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${NAME_ZH}.lnk" "$INSTDIR\roomdesk.exe"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\roomdesk.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME_ZH} (${APP})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\roomdesk.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\${APP}\${NAME_ZH}.lnk"
  Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  Delete "$INSTDIR\roomdesk.exe"
  Delete "$INSTDIR\roomdesk-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
