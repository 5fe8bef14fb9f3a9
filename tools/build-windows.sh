#!/usr/bin/env bash
# Cross-builds the show for Windows from Linux and packs the two releases:
#   dist/vesmarika-windows-x64.zip and dist/vesmarika-windows-x86.zip, each holding
#   vesmarika.exe, drivers/gm.dls, fonts/DejaVuSans-ExtraLight.ttf with its licence and
#   README.txt; the x64 zip also the director, vesmarika-director.exe. The executables
#   carry the version of `git describe` (VESMARIKA_VERSION in the environment overrides it).
# The build-time generators run from a host build (build-host/); the Windows builds are
# build-win64/ and build-win32/, of the show alone (the x64 build's test programs:
# cmake --build build-win64, then ctest --test-dir build-win64 -L wine, as run-tests.sh does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" "$root/tools/debian-packages.txt" "$root/tools/windows-packages.txt"
cd "$root"
cmake --preset host-generators >/dev/null
cmake --build build-host -j2 --target embed_table bank_builder song_compiler track_compiler sprite_packer camera_compiler
mkdir -p dist
for arch in x64 x86; do
  dir=build-win$([[ $arch == x64 ]] && echo 64 || echo 32)
  # An empty VESMARIKA_VERSION clears a version given to an earlier configure: git describe.
  cmake --preset "windows-$arch" -DVESMARIKA_VERSION="${VESMARIKA_VERSION:-}" >/dev/null
  programs=(vesmarika)
  [[ $arch == x64 ]] && programs+=(vesmarika-director)
  cmake --build "$dir" -j2 --target "${programs[@]}"
  stage="$dir/release"
  rm -rf "$stage" && mkdir -p "$stage/drivers" "$stage/fonts"
  for program in "${programs[@]}"; do cp "$dir/$program.exe" "$stage/"; done
  cp "$dir/drivers/gm.dls" "$stage/drivers/"
  cp "$dir/fonts/DejaVuSans-ExtraLight.ttf" "$stage/fonts/"
  sed 's/$/\r/' /usr/share/doc/fonts-dejavu-extra/copyright >"$stage/fonts/DejaVu-LICENSE.txt"
  sed 's/$/\r/' docs/windows-release.txt >"$stage/README.txt"
  rm -f "dist/vesmarika-windows-$arch.zip"
  (cd "$stage" && zip -q -X -r "$root/dist/vesmarika-windows-$arch.zip" "${programs[@]/%/.exe}" drivers fonts README.txt)
  echo "dist/vesmarika-windows-$arch.zip"
done
