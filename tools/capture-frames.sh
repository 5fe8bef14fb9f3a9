# Sourced by the picture scripts: capture_frames DIR SIZE TIME... renders the show at those
# show times into DIR/frame_00000.png, ... with build/vesmarika-capture (built when missing;
# VESMARIKA_CAPTURE names another), off screen where there is no display. On failure it
# prints the capture's output and exits 1.
capture_frames() {
  local dir=$1 size=$2
  shift 2
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local capture=${VESMARIKA_CAPTURE:-$repo/build/vesmarika-capture}
  if [[ -z "${VESMARIKA_CAPTURE:-}" && ! -x "$capture" ]]; then
    cmake --preset default -S "$repo" >/dev/null
    cmake --build "$repo/build" --target vesmarika-capture
  fi
  # One time names its file; more name the folder that receives the numbered frames.
  local target=$dir
  (( $# == 1 )) && target="$dir/frame_00000.png"
  local args=(--size "$size" --out "$target") t
  for t in "$@"; do args+=(--time "$t"); done
  if ! SDL_AUDIODRIVER=dummy "$capture" "${args[@]}" >"$dir/capture.log" 2>&1; then
    cat "$dir/capture.log" >&2
    exit 1
  fi
}
