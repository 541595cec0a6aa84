#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package as Debian builds it (dpkg-buildpackage, debian/) from a fresh copy
# of the sources, so that no earlier build is reused, and checks it with lintian. The .deb,
# its -dbgsym package and the .changes end up in OUT.
#   build-deb.sh [OUT [JOBS]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -S Version)
tree=$out/quendo-${version%-*}
rm -rf "$out"
mkdir -p "$tree"
# The files of the checkout as they are now, new ones included, without what git ignores
# (the build folders among them).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
        | tar --null -T - -cf - | tar -xf - -C "$tree"
else
    tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
fi
(cd "$tree" && dpkg-buildpackage -us -uc -b -j"$jobs")
rm -rf "$tree"
changes=$(ls "$out"/*.changes)
echo "lintian $changes:"
lintian -I --fail-on error,warning "$changes"
echo "Built in $out:"
ls "$out"
