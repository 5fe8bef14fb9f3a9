#!/usr/bin/env bash
# The Windows show under Wine without a wave device (winmm's drivers switched off): it ends
# with exit code 1 after the song render. Run once from a folder without drivers\gm.dls
# ("Sound bank not found") and once beside a bank of the right size and form whose waves
# differ ("not the bank the song was made for"): each gives its one line.
# Usage: bank_and_device_under_wine.sh vesmarika.exe drivers/gm.dls
set -u
show=$1
bank=$2
source "$(dirname "$0")/wine_env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$work/log" | head -30; exit 1; }

run_without_device() {  # $1: the case, $2: the line it must print
  (cd "$work/$1" && WINEDLLOVERRIDES="winepulse.drv,winealsa.drv,wineoss.drv=d" "$wine" ./vesmarika.exe 2>"$work/log")
  local code=$?
  [[ $code -eq 1 ]] || fail "$1: exit code $code without a wave device"
  grep -q "$2" "$work/log" || fail "$1: no line '$2'"
  grep -q $'^The audio device could not be opened (waveOutOpen: .*)\r$' "$work/log" || fail "$1: no device line"
  [[ $(grep -c "Sound bank" "$work/log") -eq 1 ]] || fail "$1: more than one bank line"
}

mkdir -p "$work/missing" "$work/foreign/drivers"
cp "$show" "$work/missing/vesmarika.exe"
cp "$show" "$work/foreign/vesmarika.exe"
# Another vendor's bank: the same size and RIFF DLS header, other bytes in the waves.
cp "$bank" "$work/foreign/drivers/gm.dls"
for offset in 100000 1000000 2000000 3000000; do
  printf '\x55\xAA\x55\xAA' | dd of="$work/foreign/drivers/gm.dls" bs=1 seek=$offset conv=notrunc status=none
done

run_without_device missing $'^Sound bank not found: tried drivers/gm.dls and drivers/etc/gm.dls'
run_without_device foreign $'^Sound bank drivers/gm.dls: not the bank the song was made for'
echo "under Wine: no wave device ends the show with 1; a missing and a foreign bank each give their line"
