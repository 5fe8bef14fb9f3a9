#!/usr/bin/env bash
# The release executables as Windows reads them from their PE headers, one row per
# architecture: large-address-aware (the 32-bit show needs more than 2 GB of address
# space), the console subsystem, the two exports that put a two-GPU laptop's
# high-performance GPU on the show (value 1 each), the resources (icon, version block,
# manifest), the manifest's DPI awareness, supported systems and UTF-8 code page, the
# version block's product name and version, and imports from system DLLs alone.
# Usage: pe_headers.sh X64.exe X86.exe VERSION
set -u
x64=$1
x86=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $row: $*"; failures=$((failures + 1)); }

# The system DLLs the show may import (every Windows has them); nothing is shipped beside it.
system_dlls=" kernel32.dll user32.dll gdi32.dll opengl32.dll winmm.dll msvcrt.dll ws2_32.dll advapi32.dll shell32.dll "

check() {  # $1: the row's name, $2: the executable, $3: the binutils prefix
  row=$1
  local exe=$2 tools=$3
  [[ -f $exe ]] || { fail "no executable at $exe (bash tools/build-windows.sh builds both)"; return; }
  "$tools-objdump" -p "$exe" >"$work/headers" || { fail "objdump cannot read $exe"; return; }
  local characteristics image_base
  characteristics=$(awk '/^Characteristics/ {print $2; exit}' "$work/headers")
  (( characteristics & 0x20 )) || fail "not large-address-aware (characteristics $characteristics)"
  grep -q $'^Subsystem\t\t00000003' "$work/headers" || fail "not a console program: $(grep ^Subsystem "$work/headers")"

  image_base=$(awk '/^ImageBase/ {print $2; exit}' "$work/headers")
  for name in NvOptimusEnablement AmdPowerXpressRequestHighPerformance; do
    # The export's ordinal indexes the address table, whose RVA points at the value.
    local index rva address value
    index=$(awk -v n="$name" '$NF == n {gsub(/[][]/, "", $2); print $2; exit}' "$work/headers")
    [[ -n $index ]] || { fail "no export $name"; continue; }
    rva=$(awk -v i="$index" '$1 == "[" && $2 == i"]" && $6 == "Export" {print $5; exit}' "$work/headers")
    [[ -n $rva ]] || { fail "no address for the export $name"; continue; }
    address=$(printf '0x%x' $((0x$image_base + 0x$rva)))
    value=$("$tools-objdump" -s --start-address="$address" --stop-address=$((address + 4)) "$exe" |
            awk '/^ [0-9a-f]+ / {print $2; exit}')
    [[ $value == 01000000 ]] || fail "$name is $value, not 1"
  done

  # Resource types of the root table: 3 icon, 14 icon group, 16 version, 24 manifest.
  for type in 0x000003:icon 0x00000e:"icon group" 0x000010:"version block" 0x000018:manifest; do
    grep -qE "^[0-9a-f]+   Entry: ID: ${type%%:*}," "$work/headers" || fail "no ${type#*:} resource"
  done
  "$tools-objcopy" -O binary -j .rsrc "$exe" "$work/rsrc" || { fail "objcopy cannot take the resources"; return; }
  local manifest
  manifest=$(grep -a -o '<assembly.*</assembly>' <(tr '\n\r' '  ' <"$work/rsrc"))
  [[ -n $manifest ]] || fail "no manifest text in the resources"
  for wanted in '<dpiAware[^>]*>true/pm</dpiAware>' '<dpiAwareness[^>]*>PerMonitorV2' \
                '<activeCodePage[^>]*>UTF-8</activeCodePage>' \
                '<supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"/>'; do
    grep -qE "$wanted" <<<"$manifest" || fail "the manifest lacks $wanted"
  done
  # The version block's strings are UTF-16: read without their zero bytes.
  tr -d '\0' <"$work/rsrc" >"$work/strings"
  grep -aq "ProductName.\{0,3\}VESMARIKA" "$work/strings" || fail "no product name VESMARIKA"
  grep -aqF "$version" "$work/strings" || fail "the version block does not hold $version"
  grep -aq "FileDescription.\{0,3\}[A-Za-z]" "$work/strings" || fail "no file description"

  local dll
  while read -r dll; do
    [[ $system_dlls == *" ${dll,,} "* ]] || fail "imports $dll, not a system DLL"
  done < <(awk '/DLL Name:/ {print $3}' "$work/headers")
  [[ $failures -eq 0 ]] && echo "$row: large-address-aware, console, GPU exports 1, icon, version $version, manifest, system imports"
}

check x64 "$x64" x86_64-w64-mingw32
check x86 "$x86" i686-w64-mingw32
exit $((failures > 0))
