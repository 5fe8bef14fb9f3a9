#!/usr/bin/env bash
# Renders a range of the show in segments spread over processes and machines with GNU
# parallel, and joins them: the frames into one numbered folder, the MP4 parts into one
# MP4 without encoding the video again, the soundtrack written once.
#
#   tools/capture-farm.sh [--jobs N] [--sshloginfile FILE [--allow-mixed-hosts]] [--segments M] [--fps N]
#                         --from A --to B --size WxH --out DIR [--mp4 PATH] [--wav PATH]
#                         [--video-only] [--supersample N] [--crf Q] [--preset NAME]
#                         [--video-bitrate RATE] [--audio-bitrate RATE]
#
# Any segment of a capture renders exactly the frames a whole run renders (the capture
# steps the show's history before its first frame), so the joined frames are those of
# `vesmarika-capture --from A --to B`. The segments cut the show's frames k / N at whole
# frames: M segments of nearly equal length (default one a job, four a job when each of
# those holds 600 frames or more).
#   --jobs N           segments at once on this machine (default 1)
#   --sshloginfile F   run on the hosts of F instead (GNU parallel's format: one
#                      [N/]user@host a line, or [N/]ssh OPTIONS user@host for ssh options
#                      of its own, ":" for this machine). Each host needs a clone of the
#                      repository at this same path, built with the README's command, or
#                      vesmarika-capture on its PATH, and rsync; no display: the capture
#                      renders off screen. Each segment renders in a folder of its own under
#                      the host's ~/.parallel/tmp, and its frames come back with rsync.
#                      Before any segment, every host reports what decides its pixels
#                      (vesmarika-capture --host-report): hosts that differ from the first
#                      one are refused, each difference named on a line of its own.
#   --allow-mixed-hosts  renders on hosts that differ all the same (the joins may show)
#   --mp4 PATH         also the MP4: one part a segment, joined with ffmpeg's concat
#                      demuxer; with --wav it carries the soundtrack from A on
#   --wav PATH         the soundtrack as a WAV, written once
#   --video-only       with --mp4: no PNG frames, only the MP4 (DIR holds the parts)
#   --supersample, --crf, --preset, --video-bitrate, --audio-bitrate
#                      go to every segment's capture as they are (see its --help); the
#                      audio bit rate also to the soundtrack laid under the joined video
# On this machine it runs the vesmarika-capture found on PATH, else build/vesmarika-capture.
# Progress: segments done of all, frames a minute and the time left, on one updating line
# when standard error is a terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 [--jobs N] [--sshloginfile FILE [--allow-mixed-hosts]] [--segments M] [--fps N] --from A --to B --size WxH --out DIR [--mp4 PATH] [--wav PATH] [--video-only] [--supersample N] [--crf Q] [--preset NAME] [--video-bitrate RATE] [--audio-bitrate RATE]" >&2
  exit 2
}
jobs=1 logins="" mixed="" segments="" fps=30 from="" to="" size="" out="" mp4="" wav="" pngs=yes
encoding=()         # the capture's options every segment gets
audio_bitrate=320k  # the capture's default, for the soundtrack under the joined video
while [[ $# -gt 0 ]]; do
  if [[ $1 == --video-only ]]; then pngs=no; shift; continue; fi
  if [[ $1 == --allow-mixed-hosts ]]; then mixed=yes; shift; continue; fi
  [[ $# -ge 2 ]] || usage
  case "$1" in
    --jobs) jobs=$2 ;;
    --sshloginfile) logins=$2 ;;
    --segments) segments=$2 ;;
    --fps) fps=$2 ;;
    --from) from=$2 ;;
    --to) to=$2 ;;
    --size) size=$2 ;;
    --out) out=$2 ;;
    --mp4) mp4=$2 ;;
    --wav) wav=$2 ;;
    --supersample | --crf | --preset | --video-bitrate) encoding+=("$1" "$2") ;;
    --audio-bitrate) encoding+=("$1" "$2"); audio_bitrate=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[[ -n "$from" && -n "$to" && -n "$size" && -n "$out" ]] || usage
[[ $pngs == yes || -n "$mp4" ]] || { echo "$0: --video-only needs --mp4" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "$0: --jobs must be a whole number above 0" >&2; exit 2; }
[[ -z "$segments" || $segments =~ ^[1-9][0-9]*$ ]] || { echo "$0: --segments must be a whole number above 0" >&2; exit 2; }
[[ -z "$logins" || -r "$logins" ]] || { echo "$0: cannot read the ssh login file $logins" >&2; exit 2; }
[[ -z "$logins" ]] || logins=$(cd "$(dirname "$logins")" && pwd)/$(basename "$logins")  # parallel runs in DIR
[[ -z "$mixed" || -n "$logins" ]] || { echo "$0: --allow-mixed-hosts goes with --sshloginfile" >&2; exit 2; }
command -v parallel >/dev/null || { echo "$0: needs GNU parallel (apt-get install parallel)" >&2; exit 1; }
[[ -z "$mp4" ]] || command -v ffmpeg >/dev/null || { echo "$0: --mp4 needs ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }

capture=$(command -v vesmarika-capture || echo "$root/build/vesmarika-capture")
[[ -x "$capture" ]] || { echo "$0: no vesmarika-capture on PATH nor in $root/build (build it first)" >&2; exit 1; }

# Every host reports what decides its pixels before any segment is rendered: the capture's
# version, the GL driver with its compiler, the processor's extensions that driver
# generates code for. A host that differs from the first host of the file is refused (each
# difference on a line of its own) unless --allow-mixed-hosts; a host that gives no report
# is refused always.
check_hosts() {
  local job reports verdict
  job="c=\$(command -v vesmarika-capture || echo $(printf '%q' "$capture")); \"\$c\" --host-report 2>/dev/null"
  reports=$(PARALLEL_SHELL=bash parallel --nonall --tag --sshloginfile "$logins" "$job" 2>/dev/null) || true
  # The login file gives the order (parallel tags each line with its login, the CPU count
  # taken off); the reports are "name: value" lines.
  verdict=$(awk -F '\t' -v me="$0" '
    FNR == NR { sub(/^[ \t]+/, ""); sub(/[ \t]+$/, ""); if ($0 == "" || $0 ~ /^#/) next
                sub(/^[0-9]+\//, ""); hosts[++n] = $0; next }
    { at = index($2, ": "); if (!at) next
      key = substr($2, 1, at - 1); tagged[$1] = 1
      if (!(($1, key) in value)) keys[$1, ++count[$1]] = key
      value[$1, key] = substr($2, at + 2) }
    END {
      for (i = 1; i <= n; i++)
        if (!(hosts[i] in tagged)) { printf "%s: no host report from \"%s\" (unreachable, or no vesmarika-capture that renders off screen there)\n", me, hosts[i]; missing = 1 }
      if (missing) exit 2
      first = hosts[1]
      for (i = 2; i <= n; i++)
        for (k = 1; k <= count[first]; k++) {
          key = keys[first, k]
          if (value[hosts[i], key] == value[first, key]) continue
          printf "%s: host \"%s\" differs from the first host \"%s\" in its %s: %s against %s\n", me, hosts[i], first, key, value[hosts[i], key], value[first, key]
          differs = 1
        }
      if (differs) exit 1
      printf "%s: %d hosts alike: %s, capture %s\n", me, n, value[first, "renderer"], value[first, "version"]
    }' "$logins" <(printf '%s\n' "$reports")) && { echo "$verdict"; return 0; }
  case $? in
    1) echo "$verdict" >&2
       if [[ -n "$mixed" ]]; then echo "$0: rendering on them all the same (--allow-mixed-hosts)" >&2; return 0; fi
       echo "$0: hosts that differ would draw segments that do not match; --allow-mixed-hosts renders on them all the same" >&2 ;;
    *) echo "$verdict" >&2 ;;
  esac
  exit 1
}
[[ -z "$logins" ]] || check_hosts

# The show's frames from A to B at N frames a second: the first k with k / N >= A up to,
# not including, the first with k / N >= B, as the capture counts them. The times are
# printed with every digit, so the capture reads back exactly k / N.
read -r first last < <(awk -v a="$from" -v b="$to" -v n="$fps" '
  function before(t,   k) { k = int(t * n); if (k < 0) k = 0
                            while (k > 0 && (k - 1) / n >= t) k--
                            while (k / n < t) k++
                            return k }
  BEGIN { print before(a), before(b) }')
total=$((last - first))
(( total > 0 )) || { echo "$0: no frame from $from s to $to s at $fps frames a second" >&2; exit 2; }
# Each segment pays a start-up (some 10 s) and its history: one a job, unless there are
# enough frames for four a job of 600 frames or more (uneven scenes then even out).
if [[ -z "$segments" ]]; then
  segments=$jobs
  (( total >= 4 * jobs * 600 )) && segments=$((4 * jobs))
fi
(( segments > total )) && segments=$total

mkdir -p "$out"
out=$(cd "$out" && pwd)
parts="$out/parts"
rm -rf "$parts"
mkdir -p "$parts"
trap 'rm -rf "$parts"' EXIT

# One line a segment, its fields parted by tabs: its number, first frame, frame count,
# times from and to, then what every segment shares: size, rate, whether it makes an MP4
# part, the capture to run where none is on the host's PATH, whether it writes PNG
# frames, the capture's encoding options (words parted by spaces: none holds one).
for word in "${encoding[@]}"; do
  [[ $word =~ ^[A-Za-z0-9.+-]+$ ]] || { echo "$0: not an option value the farm passes on: $word" >&2; exit 2; }
done
awk -v first="$first" -v total="$total" -v m="$segments" -v n="$fps" -v size="$size" \
    -v mp4="${mp4:+mp4}" -v capture="$capture" -v pngs="$pngs" -v encoding="${encoding[*]}" 'BEGIN {
  OFS = "\t"
  for (i = 0; i < m; i++) {
    s = first + int(total * i / m); e = first + int(total * (i + 1) / m)
    print sprintf("%03d", i), s, e - s, sprintf("%.17g", s / n), sprintf("%.17g", e / n), size, n, mp4 "-", capture,
          pngs, encoding "-" } }' \
  >"$parts/segments"

# A segment on whichever host runs it: its frames (and MP4 part) under parts/segNNN, its
# output in parts/segNNN/capture.log; prints "done NNN FRAMES" at the end. GNU parallel
# quotes each {n} for the shell.
job='seg=parts/seg{1}; mkdir -p "$seg/frames"
c=$(command -v vesmarika-capture || echo {9})
extra=(); [ {8} = mp4- ] && extra=(--mp4 "$seg/part.mp4")
[ {10} = yes ] && extra+=(--out "$seg/frames")
encoding={11}; extra+=(${encoding%-})
if "$c" --size {6} --fps {7} --from {4} --to {5} "${extra[@]}" >"$seg/capture.log" 2>&1
then if [ {10} = yes ]; then echo "done {1} $(ls "$seg/frames" | wc -l)"; else echo "done {1} {3}"; fi
else echo "segment {1} failed:"; tail -n 20 "$seg/capture.log"; exit 1; fi'

hosts=(--jobs "$jobs")
[[ -z "$logins" ]] || hosts=(--sshloginfile "$logins" --workdir ... --return "parts/seg{1}" --cleanup)

started=$(date +%s)
done_segments=0 done_frames=0
progress() {
  local seconds=$(( $(date +%s) - started )) rate=0 left=0
  (( seconds > 0 )) && rate=$((done_frames * 60 / seconds))
  (( done_frames > 0 )) && left=$(( seconds * (total - done_frames) / done_frames ))
  local line="segments $done_segments of $segments, $done_frames of $total frames, $rate frames a minute, ${left} s left"
  if [[ -t 2 ]]; then printf '\r%s  ' "$line" >&2; else echo "$line"; fi
}
progress
status=0
while IFS= read -r line; do
  if [[ $line == done\ * ]]; then
    read -r _ _ frames <<<"$line"
    done_segments=$((done_segments + 1))
    done_frames=$((done_frames + frames))
    progress
  else
    echo "$line" >&2
  fi
done < <(cd "$out" && PARALLEL_SHELL=bash parallel "${hosts[@]}" --colsep '\t' --halt now,fail=1 "$job" :::: "$parts/segments" \
  || true)
[[ -t 2 ]] && echo >&2
(( done_segments == segments )) || { echo "$0: $((segments - done_segments)) segments failed" >&2; exit 1; }

# The frames in one numbered folder, in order; every segment must have all of its frames.
if [[ $pngs == yes ]]; then
  while IFS=$'\t' read -r seg start count _; do
    dir="$parts/seg$seg/frames"
    have=$(find "$dir" -name 'frame_*.png' | wc -l)
    (( have == count )) || { echo "$0: segment $seg has $have frames instead of $count" >&2; exit 1; }
    for ((i = 0; i < count; i++)); do
      mv "$(printf '%s/frame_%05d.png' "$dir" "$i")" "$(printf '%s/frame_%05d.png' "$out" $((start - first + i)))"
    done
  done <"$parts/segments"
fi

if [[ -n "$wav" ]]; then
  "$capture" --wav "$wav" >"$parts/wav.log" 2>&1 || { cat "$parts/wav.log" >&2; exit 1; }
fi
if [[ -n "$mp4" ]]; then
  while IFS=$'\t' read -r seg _; do
    printf "file '%s'\n" "$(sed "s/'/'\\\\''/g" <<<"$parts/seg$seg/part.mp4")"  # a quote as '\''
  done <"$parts/segments" >"$parts/mp4s"
  video="$parts/video.mp4"
  [[ -n "$wav" ]] || video=$mp4
  ffmpeg -hide_banner -loglevel error -y -f concat -safe 0 -i "$parts/mp4s" -c copy -movflags +faststart "$video"
  [[ -z "$wav" ]] || ffmpeg -hide_banner -loglevel error -y -i "$video" -ss "$from" -i "$wav" -map 0:v -map 1:a \
    -c:v copy -c:a aac -b:a "$audio_bitrate" -shortest -movflags +faststart "$mp4"
fi
echo "$out: $total frames from $from s to $to s in $segments segments, $(( $(date +%s) - started )) s"
