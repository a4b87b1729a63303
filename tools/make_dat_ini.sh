#!/usr/bin/env bash
# Writes resources/dat.ini, the settings template embedded as DATA 105: code page 936,
# CR LF line ends, an empty first line, a comment above every key. The output is
# committed; the build only embeds it. Run again after editing the lines below.
set -euo pipefail
out="${1:-$(dirname "$0")/../resources/dat.ini}"

# The two [Update] comments name where the build machine keeps the icon and the program.
update_icon='D:\OrvaneBuild\pc-installer\resources\images\update_128x128.ico'
update_program='D:\OrvaneBuild\pc-installer\output\Release32\Updater\Update.exe'

lines=(
  ''
  '[Installer]'
  '#安装程序路径前缀  installer.exe 读取'
  'InstallerPath= '
  '#快捷方式名称   installer.exe 读取'
  'InstallerShortcut ='
  '#文件说明 XXX安装程序  替换程序 读取'
  'InstallerAttribute = '
  '#安装类型'
  'InstallType = 0'
  ''
  '[Update]'
  "#更新程序图标 ${update_icon}"
  'UpdateIco =  '
  '#文件说明'
  'UpdateAttribute = '
  '#更新请求类型'
  'UpdateGetType ='
  "#Update路径 ${update_program}"
  'UpdatePath = '
  ''
  '[Client]'
  '#客户端图标'
  'ClientIco = '
  '#文件说明'
  'ClientAttribute = '
  '#客户端路径'
  'ClinetPath ='
  ''
  '[Uninstaller]'
  '#卸载图标'
  'UninstallerIco ='
  '#文件说明'
  'UninstallerAttribute ='
  '#卸载程序路径'
  'UninstallerPath ='
)

tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t CP936 >"$tmp"
size=$(stat -c %s "$tmp")
if [ "$size" -ne 690 ]; then
  echo "make_dat_ini: the template is $size bytes, the resource table says 690" >&2
  exit 1
fi
mv "$tmp" "$out"
trap - EXIT
echo "wrote $out ($size bytes)"
