#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root, checks
# what it holds, validates the desktop entry and the metainfo, and runs lintian.
#
#   package.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need dpkg-deb dpkg
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need lintian lintian
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null) ||
  fail "cpack could not build the package"
deb="$(ls "$scratch"/out/wrenfold-markdown_*.deb)"
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/wrenfold-markdown usr/lib/wrenfold-markdown/window.so usr/lib/wrenfold-markdown/export.so \
            "usr/share/wrenfold-markdown/Welcome to Wrenfold Markdown.md" \
            usr/share/applications/com.wrenfold.Markdown.desktop usr/share/metainfo/com.wrenfold.Markdown.metainfo.xml \
            usr/share/mime/packages/com.wrenfold.Markdown.xml usr/share/man/man1/wrenfold-markdown.1.gz \
            usr/share/icons/hicolor/scalable/apps/com.wrenfold.Markdown.svg usr/share/doc/wrenfold-markdown/copyright; do
  [ -e "$scratch/root/$file" ] || fail "the package lacks /$file"
done
for size in 16 22 24 32 48 64 96 128 256 512; do
  [ -s "$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/com.wrenfold.Markdown.png" ] ||
    fail "the package lacks the ${size}x${size} icon"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libgtk-4 libwebkitgtk-6.0 libcurl; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "Depends: $depends"
# The long description: its own lines, none started by the ";" of a CMake list.
description="$(dpkg-deb -f "$deb" Description)"
! grep -q '^ *;' <<<"$description" || fail "the description's lines start with \";\": $description"
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "the description has no long text: $description"
grep -qx ' converts on the command line without opening a window.' <<<"$description" ||
  fail "the description does not end as written: $description"
# The unpacked program converts from where it was unpacked.
html="$(printf '# Packaged\n' | "$scratch/root/usr/bin/wrenfold-markdown" --to html -)"
[ "$html" = '<h1 id="packaged">Packaged</h1>' ] || fail "the unpacked program gave: $html"
"$scratch/root/usr/bin/wrenfold-markdown" --self-test | grep -q "cases passed" || fail "the unpacked self-test failed"

desktop-file-validate "$scratch/root/usr/share/applications/com.wrenfold.Markdown.desktop"
appstreamcli validate --no-net --explain "$scratch/root/usr/share/metainfo/com.wrenfold.Markdown.metainfo.xml"
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" | tee "$scratch/lintian.txt" || fail "lintian reports errors"
echo "lintian: $(grep -c '^E:' "$scratch/lintian.txt" || true) errors, $(grep -c '^W:' "$scratch/lintian.txt" || true) warnings"
