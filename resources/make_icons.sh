#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Draws the icon (make_icon.py) and scales the launcher PNGs from its 16-colour pictures by
# whole factors, pixel for pixel: 48 from 16 px, 64, 128 and 256 from 32 px. The output is the
# same at every run; the PNGs carry no dates.
#   make_icons.sh [OUTDIR]   (default: this folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
mkdir -p "$out"
cd "$out"
python3 "$here/make_icon.py"
scale() {
    convert "$1" -scale "$2" -strip -define png:exclude-chunks=date,time,tIME PNG32:"$3"
}
scale quendo16.xpm 300% quendo48.png
scale quendo32.xpm 200% quendo64.png
scale quendo32.xpm 400% quendo128.png
scale quendo32.xpm 800% quendo256.png
