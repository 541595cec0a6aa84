#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Draws the icon (make_icon.py) and the launcher PNGs: 48 and 64 px scaled from its 16-colour
# pictures by whole factors, pixel for pixel (48 from 16 px, 64 from 32 px); 128 and 256 px
# drawn from the vector picture, where whole pixels would show as blocks. The output is the
# same at every run; the PNGs carry no dates.
#   make_icons.sh [OUTDIR]   (default: this folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
mkdir -p "$out"
cd "$out"
python3 "$here/make_icon.py"
dateless=(-strip -define png:exclude-chunks=date,time,tIME)
scale() { # PICTURE FACTOR PNG
    convert "$1" -scale "$2" "${dateless[@]}" PNG32:"$3"
}
render() { # SIZE PNG: the vector picture drawn SIZE px wide and high
    rsvg-convert --width "$1" --height "$1" quendo.svg | convert png:- "${dateless[@]}" PNG32:"$2"
}
scale quendo16.xpm 300% quendo48.png
scale quendo32.xpm 200% quendo64.png
render 128 quendo128.png
render 256 quendo256.png
