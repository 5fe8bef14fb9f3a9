#!/usr/bin/env bash
# vesmarika-capture end to end: argument errors (exit 2 with the usage line), the same
# PNG bytes from two runs at one time, a different picture at another time, the same bytes
# off screen (--headless, or no display) as in a window, the host report, a range into
# a folder with the raw frames piped to an "ffmpeg" found on PATH (a stand-in that records
# its arguments and input) with the soundtrack as WAV, a clear failure when there is no
# ffmpeg, a frame that cannot be written, one frame a camera key with --camera, one time
# into an existing folder, the progress line on a terminal (the fourth frame of its range,
# through the writer's ring of buffers, is its time's picture), and the contact sheet script.
set -u
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect_usage_error() {  # arguments...
  local out code
  out=$("$capture" "$@" 2>&1 >/dev/null)
  code=$?
  [[ $code -eq 2 ]] || fail "exit code $code (wanted 2) for: $*"
  grep -q '^usage: vesmarika-capture ' <<<"$out" || fail "no usage line for: $*"
}
expect_usage_error
expect_usage_error --time 3
expect_usage_error --time abc --out "$work/x.png"
expect_usage_error --time -1 --out "$work/x.png"
expect_usage_error --time 3 --out "$work/x.png" --size 0x10
expect_usage_error --time 3 --out "$work/x.png" --size 64x
expect_usage_error --time 3 --from 1 --to 2 --out "$work/x"
expect_usage_error --from 2 --to 1 --out "$work/x"
expect_usage_error --from 2 --out "$work/x"
expect_usage_error --from 1 --to 2 --fps 0 --out "$work/x"
expect_usage_error --time 3 --out
expect_usage_error --frobnicate 3
expect_usage_error --time 3 --out "$work/x.png" --scene 8
expect_usage_error --time 3 --out "$work/x.png" --scene -1
expect_usage_error --time 3 --out "$work/x.png" --scene 6x
expect_usage_error --time 3 --out "$work/x.png" --camera 33
expect_usage_error --time 3 --out "$work/x.png" --camera 1.5
expect_usage_error --time 3 --out "$work/x.png" --resources "$work/no-such-folder"
expect_usage_error --host-report --time 3
"$capture" --help | grep -q -- '--from A --to B' || fail "--help does not describe the options"
"$capture" --help | grep -q -- '--scene N' || fail "--help does not describe --scene"

shot() {  # time file
  "$capture" --size 64x36 --time "$1" --out "$2" >/dev/null 2>"$work/log" || { cat "$work/log"; fail "capture at $1 failed"; }
}
shot 30 "$work/a.png"
shot 30 "$work/b.png"
shot 31 "$work/c.png"
[[ $(head -c 8 "$work/a.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "not a PNG"
[[ $(od -An -tu1 -j16 -N8 "$work/a.png" | tr -s ' ') == " 0 0 0 64 0 0 0 36" ]] || fail "PNG is not 64x36"
cmp -s "$work/a.png" "$work/b.png" || fail "two captures of one time differ"
cmp -s "$work/a.png" "$work/c.png" && fail "captures of 30 s and 31 s are identical"

# Off screen, asked for or for want of a display, the same bytes as in a window: the frames
# are read from the show's own framebuffer either way.
if [[ -n ${DISPLAY:-} ]]; then
  "$capture" --size 64x36 --time 30 --headless --out "$work/asked.png" >/dev/null 2>"$work/log" \
    || { cat "$work/log"; fail "--headless capture failed"; }
  env -u DISPLAY -u WAYLAND_DISPLAY "$capture" --size 64x36 --time 30 --out "$work/no-display.png" >/dev/null 2>"$work/log" \
    || { cat "$work/log"; fail "capture without a display failed"; }
  cmp -s "$work/a.png" "$work/asked.png" || fail "the --headless capture differs from the one in a window"
  cmp -s "$work/a.png" "$work/no-display.png" || fail "the capture without a display differs from the one in a window"
fi
# What decides the pixels: one "name: value" a line, llvmpipe's vector width left out.
"$capture" --host-report >"$work/report" 2>/dev/null || fail "--host-report failed"
[[ $(cut -d: -f1 "$work/report" | tr '\n' ,) == "version,vendor,renderer,GL version,GLSL version,Mesa,LLVM,processor," ]] \
  || { cat "$work/report"; fail "the host report does not hold its eight lines"; }
grep -q ' bits' "$work/report" && fail "the host report names the vector width"
LP_NATIVE_VECTOR_WIDTH=128 "$capture" --host-report 2>/dev/null | cmp -s - "$work/report" \
  || fail "the host report changes with llvmpipe's vector width"

# --out naming a folder with one time writes the frame into it.
mkdir "$work/one"
shot 30 "$work/one"
cmp -s "$work/a.png" "$work/one/frame_00000.png" || fail "one time into an existing folder is not its frame_00000.png"

# On a terminal the progress is one line that each frame rewrites on standard error.
script -qec "$(printf '%q ' "$capture" --size 64x36 --from 30 --to 30.2 --fps 20 --out "$work/tty")" /dev/null \
  >"$work/tty.log" 2>&1 </dev/null || { cat "$work/tty.log"; fail "capture on a terminal failed"; }
[[ $(grep -c 'frames a minute' "$work/tty.log") == 1 ]] || fail "progress on a terminal is not one line"
for n in 1 2 3 4; do
  grep -q $'\r'"frame $n of 4 " "$work/tty.log" || fail "no progress for frame $n on the terminal line"
done
# The frames reach their files through a ring of three buffers: the fourth frame, in the
# first buffer again, is still its own time's picture.
"$capture" --size 64x36 --fps 20 --time 30.15 --out "$work/d.png" >/dev/null 2>"$work/log" || { cat "$work/log"; fail "capture at 30.15 failed"; }
cmp -s "$work/d.png" "$work/tty/frame_00003.png" || fail "the fourth frame of a range is not the picture at its time"
cmp -s "$work/d.png" "$work/tty/frame_00002.png" && fail "the frames at 30.1 s and 30.15 s are identical"

# A stand-in ffmpeg: records its arguments one a line and counts the bytes it is fed.
mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<'FAKE'
#!/usr/bin/env bash
printf '%s\n' "$@" >"$FAKE_FFMPEG_DIR/args"
wc -c >"$FAKE_FFMPEG_DIR/bytes"
FAKE
chmod +x "$work/bin/ffmpeg"
mp4="$work/odd name; touch $work/injected.mp4"
FAKE_FFMPEG_DIR=$work PATH="$work/bin:$PATH" \
  "$capture" --size 64x36 --from 30 --to 30.1 --fps 20 --out "$work/frames" --wav "$work/sound.wav" --mp4 "$mp4" \
  >/dev/null 2>"$work/log" \
  || { cat "$work/log"; fail "range capture failed"; }
[[ -f "$work/frames/frame_00000.png" && -f "$work/frames/frame_00001.png" && ! -e "$work/frames/frame_00002.png" ]] \
  || fail "a 0.1 s range at 20 fps should give exactly two frames"
cmp -s "$work/a.png" "$work/frames/frame_00000.png" || fail "the range's first frame differs from the single capture"
[[ $(tr -d ' ' <"$work/bytes") == $((64 * 36 * 3 * 2)) ]] || fail "ffmpeg got $(cat "$work/bytes") bytes"
[[ $(tail -n 1 "$work/args") == "$mp4" ]] || fail "the MP4 path did not reach ffmpeg as one argument"
grep -qx -- '-video_size' "$work/args" && grep -qx '64x36' "$work/args" || fail "frame size not passed to ffmpeg"
[[ -e "$work/injected.mp4" ]] && fail "the MP4 path went through a shell"
grep -A3 -x -- '-ss' "$work/args" | tr '\n' ' ' | grep -q -- "-ss 30.000000 -i $work/sound.wav " \
  || fail "the soundtrack from 30 s on is not the MP4's second input"
[[ $(head -c 4 "$work/sound.wav") == RIFF && $(head -c 12 "$work/sound.wav" | tail -c 4) == WAVE ]] || fail "not a WAV"
[[ $(od -An -tu2 -j20 -N2 "$work/sound.wav" | tr -d ' ') == 3 ]] || fail "the WAV is not IEEE float"
(( $(stat -c %s "$work/sound.wav") > 44100 * 8 * 300 )) || fail "the WAV is shorter than the soundtrack"

out=$(PATH=/nonexistent "$capture" --size 64x36 --time 30 --mp4 "$work/x.mp4" 2>&1 >/dev/null)
[[ $? -eq 1 ]] || fail "a missing ffmpeg should end with exit code 1"
grep -q 'ffmpeg could not be started' <<<"$out" || fail "no message for a missing ffmpeg"
# A frame that cannot be written stops the capture with exit code 1 and a message naming
# it; the frames before it are kept and none after it is written.
mkdir -p "$work/blocked/frame_00001.png"
out=$("$capture" --size 64x36 --from 30 --to 30.2 --fps 20 --out "$work/blocked" 2>&1 >/dev/null)
[[ $? -eq 1 ]] || fail "an unwritable frame should end with exit code 1"
grep -q "cannot write $work/blocked/frame_00001.png" <<<"$out" || fail "no message naming the unwritable frame"
[[ -f "$work/blocked/frame_00000.png" && ! -e "$work/blocked/frame_00002.png" ]] \
  || fail "the frame before an unwritable one should be kept and none after it written"

"$capture" --size 64x36 --time 30 --camera 7 --camera 15 --out "$work/keys" >/dev/null 2>&1 || fail "--camera capture failed"
[[ -e "$work/keys/frame_00001.png" && ! -e "$work/keys/frame_00002.png" ]] || fail "two camera keys should give two frames"
cmp -s "$work/keys/frame_00000.png" "$work/keys/frame_00001.png" && fail "camera keys 7 and 15 gave the same picture"

VESMARIKA_CAPTURE=$capture bash "$(dirname "$0")/../../tools/contact-sheet.sh" --from 30 --to 34 --step 4 \
  --size 64x36 --columns 2 "$work/sheet.png" >/dev/null || fail "the contact sheet script failed"
[[ $(identify -format '%w' "$work/sheet.png") == $((2 * (64 + 4))) ]] || fail "the contact sheet is not two frames wide"
echo "capture: arguments, repeatable pictures, ranges and the ffmpeg pipe behave"
