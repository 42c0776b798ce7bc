#!/usr/bin/env bash
# Installs every Debian package Wrenfold Markdown needs to build, test and run.
# Idempotent; run as root on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # engine and exports
  libicu-dev zlib1g-dev libcurl4-openssl-dev libxml2-dev libgdk-pixbuf-2.0-dev libmimalloc-dev libkf5syntaxhighlighting-dev libyaml-dev
  # diagrams in the Word and Rich Text exports: SVG drawn into PNG
  librsvg2-dev
  # the reader window
  libgtk-4-dev libadwaita-1-dev libwebkitgtk-6.0-dev libpoppler-glib-dev
  # finishing printed PDFs: rewriting them, subsetting their fonts
  libqpdf-dev libharfbuzz-dev
  # GUI tests and checks of what we write
  xvfb xauth xdotool poppler-utils qpdf libreoffice-writer-nogui libreoffice-math-nogui dbus-daemon man-db time
  fonts-dejavu-core fonts-crosextra-carlito fonts-noto-color-emoji
  # the accessibility tree of the window, read over AT-SPI as a screen reader reads it
  at-spi2-core python3-gi gir1.2-atspi-2.0
  # a font with an OpenType MATH table, which MathML in the page needs
  fonts-dejavu-extra
  # the Debian package and its checks
  dpkg-dev lintian desktop-file-utils appstream
  # benchmark peers: C engines the whole-process benchmark runs beside ours (bench/app)
  cmark-gfm libmd4c-html0-dev
  # the hostile-documents benchmark (bench/app/hostile-pages.py) and its HTTP server
  python3
  # benchmark peer: ripgrep searching the generated project (bench/app/folder-project.sh)
  ripgrep
  # benchmark peer: Chromium printing our page to PDF (bench/app/pdf-against-chromium.sh)
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
