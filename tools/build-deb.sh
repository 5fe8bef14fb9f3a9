#!/usr/bin/env bash
# Builds the Debian package: dist/vesmarika_VERSION-1_ARCH.deb, and prints its path.
#
# The programs are built in build-deb/ (preset `package`, prefix /usr) with Debian's
# hardening flags from dpkg-buildflags, installed with `cmake --install` into a staging
# tree and stripped as dh_strip strips them; the tree gets the icons (the show's own
# frame, drawn by the capture just built and cut square, 256 px and smaller), the
# compressed manual pages, the copyright file, a changelog.Debian.gz naming the commit,
# the lintian overrides, and a control file whose Depends come from dpkg-shlibdeps (the
# libraries' own package data). VERSION is the release version (cmake/version.cmake).
# Without a display the icon's capture runs under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" "$root/tools/debian-packages.txt"
cd "$root"

version="$(cmake -P cmake/version.cmake)-1"  # upstream version, Debian revision 1
arch=$(dpkg --print-architecture)
maintainer=${VESMARIKA_MAINTAINER:-"VESMARIKA authors <vesmarika@vesmarika.example>"}
build=build-deb
stage="$build/package"

# Debian's flags: fortified functions, stack protector, read-only relocations bound at
# load time. Every configure gives them again, so a changed dpkg-buildflags takes effect.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j2 --target vesmarika vesmarika-capture vesmarika-director vesmarika-soundtrack

rm -rf "$stage"
DESTDIR="$root/$stage" cmake --install "$build" >/dev/null
programs=("$stage/usr/games/vesmarika" "$stage/usr/bin/vesmarika-capture" "$stage/usr/bin/vesmarika-director"
          "$stage/usr/bin/vesmarika-soundtrack")
for program in "${programs[@]}"; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
gzip -9n "$stage"/usr/share/man/man*/*

# The icon: the light in the red cloud at 105 s, cut square from the middle of the picture
# band (a bright point on red still reads at 16 px).
icons="$build/icons"
mkdir -p "$icons"
run=()
[[ -n "${DISPLAY:-}" ]] || run=(xvfb-run -a -s "-screen 0 1280x720x24")
"${run[@]}" "$build/vesmarika-capture" --size 640x360 --time 105 --out "$icons/frame.png" >"$icons/capture.log" 2>&1 \
  || { cat "$icons/capture.log" >&2; exit 1; }
for size in 256 128 64 48 32 16; do
  dir="$stage/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  convert "$icons/frame.png" -gravity center -crop 256x256+0+0 +repage -resize "${size}x${size}" \
    -strip "$dir/vesmarika.png"
done

doc="$stage/usr/share/doc/vesmarika"
mkdir -p "$doc" "$stage/usr/share/lintian/overrides"
cp packaging/debian/copyright "$doc/copyright"
cp packaging/debian/lintian-overrides "$stage/usr/share/lintian/overrides/vesmarika"
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
date=$(git log -1 --format=%cD 2>/dev/null || date -R)
printf 'vesmarika (%s) unstable; urgency=medium\n\n  * Release %s, built from commit %s.\n\n -- %s  %s\n' \
  "$version" "${version%-1}" "$commit" "$maintainer" "$date" | gzip -9n >"$doc/changelog.Debian.gz"

# Owner root (dpkg-deb --root-owner-group), directories and programs 0755, the rest 0644.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "${programs[@]}"

# dpkg-shlibdeps reads debian/control to learn the package and wants the programs in
# debian/PACKAGE/: give it both, the second a link to the staging tree. SDL opens
# libGL.so.1 at run time for the window's GLX context, which no program links: libgl1 is
# named besides.
shlibs="$build/shlibs"
rm -rf "$shlibs" && mkdir -p "$shlibs/debian"
printf 'Source: vesmarika\n\nPackage: vesmarika\nArchitecture: any\n' >"$shlibs/debian/control"
ln -s "$root/$stage" "$shlibs/debian/vesmarika"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${programs[@]/#$stage/debian/vesmarika}" | sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || { echo "$0: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
depends="$depends, libgl1"

mkdir -p "$stage/DEBIAN"
size=$(du -sk --apparent-size --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" -e "s|@SIZE@|$size|" \
    -e "s|@DEPENDS@|$depends|" packaging/debian/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

mkdir -p dist
deb="dist/vesmarika_${version}_${arch}.deb"
rm -f dist/vesmarika_*.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
