#!/usr/bin/env bash
# vesmarika-capture's video with the real ffmpeg: a short supersampled clip at 60 frames a
# second carries what ffprobe must show (H.264 High, yuv420p, BT.709 colour space,
# primaries and transfer in limited range, the frame rate, AAC at 44,100 Hz and the
# default bit rate, the index before the data), and its pictures decode closer to the PNGs
# as tagged (BT.709) than as BT.601; a supersampled frame is closer to a 4 x 4 rendered
# reference than a plain one; --supersample 1 is the capture without it; bad values of
# the new options end with exit code 2.
set -u
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || fail "needs ffmpeg and ffprobe (tools/debian-packages.txt)"

for bad in "--supersample 0" "--supersample 9" "--supersample 2x" "--size 4097x10 --supersample 2" "--crf 52" \
            "--crf -1" "--preset fastest" "--video-bitrate 12Q" "--audio-bitrate -3k" "--audio-bitrate 0"; do
  "$capture" --time 3 --out "$work/x.png" $bad >/dev/null 2>&1
  [[ $? -eq 2 ]] || fail "exit code $? (wanted 2) for: $bad"
done

# The mean PSNR (dB) of picture or video A against B, each read as ffmpeg reads it (a
# video with the matrix of its tags, unless a filter says otherwise).
psnr() {  # a b [filter for a]
  ffmpeg -hide_banner -nostats -i "$1" -i "$2" \
    -lavfi "[0:v]${3:-null},format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 \
    | sed -n 's/.* average:\([0-9.inf]*\) .*/\1/p'
}

"$capture" --size 320x180 --supersample 2 --fps 60 --from 30 --to 30.5 --out "$work/frames" --wav "$work/sound.wav" \
  --mp4 "$work/clip.mp4" >"$work/log" 2>&1 || { cat "$work/log"; fail "the clip"; }
probe() {  # stream fields
  ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of default=noprint_wrappers=1 "$work/clip.mp4"
}
video=$(probe v codec_name,profile,pix_fmt,width,height,color_space,color_primaries,color_transfer,color_range,r_frame_rate,nb_frames)
expected_video='codec_name=h264
profile=High
width=320
height=180
pix_fmt=yuv420p
color_range=tv
color_space=bt709
color_transfer=bt709
color_primaries=bt709
r_frame_rate=60/1
nb_frames=30'
[[ $video == "$expected_video" ]] || fail "the video stream is"$'\n'"$video"
audio=$(probe a codec_name,sample_rate,channels,bit_rate)
[[ $(grep -c -x -e codec_name=aac -e sample_rate=44100 -e channels=2 <<<"$audio") == 3 ]] || fail "the audio is $audio"
# The default 320k: ffmpeg's AAC encoder reaches it over seconds (318k over 5 s of the
# soundtrack); half a second, with the encoder's priming, measures some 8 % lower.
rate=$(sed -n 's/^bit_rate=//p' <<<"$audio")
(( rate > 272000 && rate < 336000 )) || fail "the audio's bit rate is $rate, not about 320k"
moov=$(grep -obUa moov "$work/clip.mp4" | head -1 | cut -d: -f1)
mdat=$(grep -obUa mdat "$work/clip.mp4" | head -1 | cut -d: -f1)
(( moov < mdat )) || fail "the index (moov at $moov) is not before the data (mdat at $mdat): no faststart"

# The first frame as the video holds it, against its PNG: decoded as tagged it is nearer
# than decoded with the BT.601 matrix, and near enough to be the same picture.
tagged=$(psnr "$work/clip.mp4" "$work/frames/frame_00000.png" "trim=end_frame=1")
bt601=$(psnr "$work/clip.mp4" "$work/frames/frame_00000.png" "trim=end_frame=1,scale=in_color_matrix=bt601:out_color_matrix=bt601:in_range=tv")
awk -v t="$tagged" -v b="$bt601" 'BEGIN { exit !(t > b && t > 35) }' \
  || fail "the frame decoded as tagged is $tagged dB from its PNG, as BT.601 $bt601 dB"

# Supersampling against a reference rendered 4 x 4 times larger, at the volcano's wires.
for n in 1 2 4; do
  "$capture" --size 160x90 --supersample "$n" --time 135 --out "$work/ss$n.png" >/dev/null 2>&1 || fail "--supersample $n"
done
plain=$(psnr "$work/ss1.png" "$work/ss4.png")
twice=$(psnr "$work/ss2.png" "$work/ss4.png")
awk -v p="$plain" -v t="$twice" 'BEGIN { exit !(t > p + 1) }' \
  || fail "supersampled twice $twice dB from the 4 x 4 reference, plain $plain dB"

"$capture" --size 160x90 --time 135 --out "$work/default.png" >/dev/null 2>&1 || fail "the capture without --supersample"
cmp -s "$work/default.png" "$work/ss1.png" || fail "--supersample 1 is not the capture without it"
echo "capture video: tagged BT.709 High profile at 60 fps with AAC, supersampling nearer the reference ($twice dB against $plain dB)"
