#!/usr/bin/env bash
# Writes a release into dist/, every file named with the version (cmake/version.cmake,
# from `git describe`):
#   vesmarika-VERSION-windows-x64.zip, vesmarika-VERSION-windows-x86.zip  (tools/build-windows.sh)
#   vesmarika_VERSION-1_ARCH.deb                                          (tools/build-deb.sh)
#   vesmarika-VERSION-1080p.mp4   with --video: the whole show at 1920 x 1080, supersampled
#                                 twice, through the capture farm (hours: see the README)
#   SHA256SUMS                    of all of them (`sha256sum -c SHA256SUMS` in dist/)
#
#   tools/release.sh [--video [--jobs N | --sshloginfile FILE] [--segments M]]
# --jobs, --sshloginfile and --segments go to tools/capture-farm.sh as they are. dist/ is
# emptied first. Installs what it needs from the package lists, as the other commands do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: $0 [--video [--jobs N | --sshloginfile FILE] [--segments M]]" >&2
  exit 2
}
video=no farm=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --video) video=yes; shift ;;
    --jobs | --sshloginfile | --segments) [[ $# -ge 2 ]] || usage; farm+=("$1" "$2"); shift 2 ;;
    *) usage ;;
  esac
done
[[ $video == yes || ${#farm[@]} -eq 0 ]] || usage
cd "$root"
bash tools/install-deps.sh tools/debian-packages.txt tools/windows-packages.txt
version=$(cmake -P cmake/version.cmake)
rm -rf dist
mkdir dist

bash tools/build-windows.sh
for zip in dist/vesmarika-windows-*.zip; do  # the zips as tools/build-windows.sh names them
  mv "$zip" "dist/vesmarika-$version-${zip#dist/vesmarika-}"
done
bash tools/build-deb.sh

if [[ $video == yes ]]; then
  # The capture of the package's build, which build-deb.sh has just made.
  work=build-deb/video
  rm -rf "$work"
  PATH="$root/build-deb:$PATH" bash tools/capture-farm.sh "${farm[@]}" --from 0 --to 336 --size 1920x1080 \
    --supersample 2 --video-only --out "$work" --wav "$work/soundtrack.wav" --mp4 "dist/vesmarika-$version-1080p.mp4"
  rm -rf "$work"
fi

(cd dist && sha256sum -- * >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
echo "dist/ (version $version):"
ls -l dist
