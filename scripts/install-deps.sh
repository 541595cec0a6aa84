#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that the build, the program and the tests need.
# Checks first, so a second run costs a moment.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n libqscintilla2-qt6-dev libgl-dev
  libacl1-dev libattr1-dev
  libgtest-dev
  libutf8proc-dev
  fonts-dejavu-core
  xvfb xauth xdotool imagemagick librsvg2-bin x11-utils libx11-dev libxfixes-dev
  dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
  qt6-wayland weston
  openbox
  acl attr e2fsprogs
  help2man man-db desktop-file-utils appstream bash-completion zsh python3
  clang libclang-rt-14-dev
  clang-format reuse
)
# The benchmark compares with other tools and times memory.
if [ "${1:-}" = bench ]; then
  packages+=(hyperfine dos2unix time)
fi
# `make deb` and `make test-package`: Debian's package tools.
if [ "${1:-}" = deb ]; then
  packages+=(dpkg-dev debhelper lintian)
fi
# `make tidy`.
if [ "${1:-}" = tidy ]; then
  packages+=(clang-tidy)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
