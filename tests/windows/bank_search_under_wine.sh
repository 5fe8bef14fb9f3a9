#!/usr/bin/env bash
# Where the Windows build finds its sound bank, one row per case, under Wine: the bank
# line names the file actually opened, and the song renders with its instruments (the
# render's fingerprint is the one of the bank beside the program) or silent (any other).
# Run through vesmarika-soundtrack.exe, which loads the bank as the show does.
# Rows: the bank beside the program started from another folder; the bank only in the
# current folder; a foreign bank of the same size in the prefix's system32\drivers (as on
# every real Windows) and none beside the program; a program folder named outside the
# ANSI code page; a folder path longer than 128 characters; no bank anywhere.
# Usage: bank_search_under_wine.sh vesmarika-soundtrack.exe drivers/gm.dls
set -u
program=$1
bank=$2
source "$(dirname "$0")/wine_env.sh"
work=$(mktemp -d)
system_bank=$WINEPREFIX/drive_c/windows/system32/drivers/gm.dls
trap 'rm -rf "$work"; rm -f "$system_bank"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Another vendor's bank: the same size and RIFF DLS header, other bytes in the waves.
cp "$bank" "$work/foreign.dls"
for offset in 100000 1000000 2000000 3000000; do
  printf '\x55\xAA\x55\xAA' | dd of="$work/foreign.dls" bs=1 seek=$offset conv=notrunc status=none
done

# $1 the row, $2 the program's folder, $3 the current folder; prints the bank line and the
# render's fingerprint.
run() {
  mkdir -p "$2" "$3"
  cp "$program" "$2/vesmarika-soundtrack.exe"
  (cd "$3" && "$wine" "$2/vesmarika-soundtrack.exe" NUL >"$work/out" 2>"$work/err")
  line=$(grep -a "^Sound bank" "$work/err" | tr -d '\r')
  fingerprint=$(grep -o "fingerprint [0-9A-F]*" "$work/out")
  [[ $(grep -ac "^Sound bank" "$work/err") -eq 1 ]] || fail "$1: not one bank line: $(cat "$work/err")"
  [[ -n $fingerprint ]] || fail "$1: no song render: $(cat "$work/out" "$work/err")"
}
expect() {  # $1 the row, $2 the line wanted (its start), $3 music or silence
  [[ $line == "$2"* ]] || fail "$1: the line is '$line', not '$2...'"
  if [[ $3 == music ]]; then
    [[ $fingerprint == "$music" ]] || fail "$1: the render ($fingerprint) is not the song's ($music)"
  else
    [[ $fingerprint != "$music" ]] || fail "$1: the render has the song's instruments, not silence"
  fi
  echo "$1: $line ($3)"
}
playing=": the instruments play from it"

beside=$work/beside/program
mkdir -p "$beside/drivers" && cp "$bank" "$beside/drivers/gm.dls"
run "beside the program" "$beside" "$work/beside/elsewhere"
music=$fingerprint
expect "beside the program" "Sound bank $(windows_path "$beside/drivers/gm.dls")$playing" music

mkdir -p "$work/current/here/drivers" && cp "$bank" "$work/current/here/drivers/gm.dls"
run "in the current folder" "$work/current/program" "$work/current/here"
expect "in the current folder" "Sound bank $(windows_path "$work/current/here/drivers/gm.dls")$playing" music

unicode=$work/Вешмарика_音楽_ŝow
mkdir -p "$unicode/drivers" && cp "$bank" "$unicode/drivers/gm.dls"
run "a folder name outside the ANSI code page" "$unicode" "$work"
expect "a folder name outside the ANSI code page" "Sound bank $(windows_path "$unicode/drivers/gm.dls")$playing" music

long=$work/$(printf 'a%.0s' {1..70})/$(printf 'b%.0s' {1..70})
mkdir -p "$long/drivers" && cp "$bank" "$long/drivers/gm.dls"
run "a path of $(( ${#long} + 15 )) characters" "$long" "$work"
expect "a path of $(( ${#long} + 15 )) characters" "Sound bank $(windows_path "$long/drivers/gm.dls")$playing" music

run "no bank anywhere" "$work/none/program" "$work/none/here"
[[ $line == "Sound bank not found: "* ]] || fail "no bank anywhere: the line is '$line'"
[[ $fingerprint != "$music" ]] || fail "no bank anywhere: the render has the song's instruments"
echo "no bank anywhere: $line (silence)"

# Last: the prefix's system folder gets a foreign bank only for this row (removed on exit).
(
  flock 9
  cp "$work/foreign.dls" "$system_bank"
  run "a foreign bank in system32\\drivers" "$work/system/program" "$work/system/here"
  rm -f "$system_bank"
  expect "a foreign bank in system32\\drivers" \
    "Sound bank C:\\windows\\system32\\drivers\\gm.dls: not the bank the song was made for" silence
  exit $failures
) 9>"$WINEPREFIX.system-bank.lock"
failures=$((failures + $?))
exit $((failures > 0))
