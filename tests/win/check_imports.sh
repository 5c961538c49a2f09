#!/usr/bin/env bash
# Every .exe in the given folders may import only DLLs that ship with Windows.
set -u
allowed='^(kernel32|user32|gdi32|msimg32|comdlg32|advapi32|shell32|ole32|oleaut32|comctl32|msvcrt|lz32|mapi32|shlwapi|version|winmm|ws2_32|uxtheme|rpcrt4|api-ms-win-crt-[a-z0-9-]+|ucrtbase|bcrypt|crypt32|secur32|mpr|netapi32|userenv)\.dll$|^winspool\.drv$'
status=0
count=0
for dir in "$@"; do
  for exe in "$dir"/*.exe "$dir"/*.EXE; do
    [ -e "$exe" ] || continue
    count=$((count + 1))
    while read -r dll; do
      lower=$(echo "$dll" | tr 'A-Z' 'a-z')
      if ! [[ "$lower" =~ $allowed ]]; then
        echo "$exe imports $dll, which is not a system DLL"
        status=1
      fi
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p')
  done
done
[ $count -gt 0 ] || { echo "no programs found in $*"; exit 1; }
echo "checked $count programs"
exit $status
