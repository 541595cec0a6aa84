#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws the program's icon, a sheet of text with an arrow leading out of it, as two 16-colour
XPM images (32x32 and 16x16) and as a vector picture of the same shapes and colours on the
32x32 grid (the scalable icon, from which the large launcher PNGs are drawn).
Run it in this folder after a change (make_icons.sh runs it, then makes the launcher PNGs);
the build uses its output."""

# The classic 16-colour palette, one XPM key each.
PALETTE = {
    " ": "None",
    ".": "#000000",
    "w": "#FFFFFF",
    "l": "#C0C0C0",
    "g": "#808080",
    "b": "#0000FF",
    "n": "#000080",
    "r": "#FF0000",
    "m": "#800000",
    "y": "#FFFF00",
    "o": "#808000",
    "G": "#00FF00",
    "d": "#008000",
    "c": "#00FFFF",
    "t": "#008080",
    "p": "#800080",
}


# The lines of text: the colour of each line (odd: navy, even: grey) and the two columns of the
# 16-column grid left blank between its words.
WORDS = [(0, 3, 7), (1, 5, 8), (2, 4, 6), (3, 2, 7), (4, 6, 7)]


def draw(size):
    s = size // 16  # 1 for 16 px, 2 for 32 px
    img = [[" "] * size for _ in range(size)]

    def put(x, y, key):
        if 0 <= x < size and 0 <= y < size:
            img[y][x] = key

    left, top, right, bottom, fold = 1 * s, 0, 11 * s, 15 * s + s - 1, 3 * s
    corner = right - fold
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            d = x - corner - (y - top)
            if d > 0:
                continue  # cut off by the folded corner
            edge = x in (left, right) or y in (top, bottom) or d == 0
            put(x, y, "." if edge else "w")
    for y in range(top, top + fold + 1):
        for x in range(corner, corner + (y - top) + 1):
            put(x, y, "." if x == corner or y == top + fold or x - corner == y - top else "l")

    # Lines of text, with gaps between the words.
    for row, (line, a, b) in enumerate(WORDS):
        y = (5 + 2 * row) * s
        for x in range(left + 2 * s, right - 2 * s + 1):
            col = (x - left) // s
            if col != a and col != b:
                for k in range(s // 2 + (s == 1)):
                    put(x, y + k, "n" if line % 2 else "g")

    # The arrow, pointing right, at the bottom.
    centre = 12 * s + (s - 1) // 2
    for x in range(6 * s, 12 * s):
        for k in range(-(s // 2), s - s // 2):
            put(x, centre + k, "r")
    half = 3 * s - 1
    for i in range(half + 1):
        for y in range(centre - (half - i), centre + (half - i) + 1):
            put(12 * s + i, y, "m" if y in (centre - (half - i), centre + (half - i)) else "r")
    return img


def write_xpm(name, img):
    size = len(img)
    ident = name.replace(".", "_")
    header = [f'"{size} {size} {len(PALETTE)} 1",']
    header += [f'"{key} c {colour}",' for key, colour in PALETTE.items()]
    rows = ",\n".join('"' + "".join(r) + '"' for r in img)
    with open(name, "w") as f:
        f.write(f"/* XPM */\nstatic const char *{ident}[] = {{\n")
        f.write("\n".join(header) + "\n" + rows + "\n};\n")


def vector():
    """The picture of draw(32) as shapes on its grid, each pixel a unit square: the same sheet,
    lines and arrow, straight where the pixels step along a diagonal."""
    c = PALETTE
    left, top, right, bottom, corner, s = 2, 0, 22, 31, 16, 2
    fold = right - corner
    # The outlines, one unit wide, run through the middle of their pixels.
    l, t, r, b, k = (v + 0.5 for v in (left, top, right, bottom, corner))
    shapes = [
        # The sheet with its corner cut off, then the folded corner over it.
        f'<path d="M{l} {t}H{k}L{r} {t + fold}V{b}H{l}Z" fill="{c["w"]}" stroke="{c["."]}"/>',
        f'<path d="M{k} {t}V{t + fold}H{r}Z" fill="{c["l"]}" stroke="{c["."]}" '
        'stroke-linejoin="round"/>',
    ]
    for row, (line, *gaps) in enumerate(WORDS):
        inked = [x for x in range(left + 2 * s, right - 2 * s + 1) if (x - left) // s not in gaps]
        begin = inked[0]
        for x, after in zip(inked, inked[1:] + [None]):
            if after != x + 1:  # the word ends at x
                shapes.append(f'<rect x="{begin}" y="{(5 + 2 * row) * s}" width="{x + 1 - begin}" '
                              f'height="1" fill="{c["n" if line % 2 else "g"]}"/>')
                begin = after
    # The arrow: its shaft over the sheet's edge, its head outside, rimmed in dark red along
    # its two slanted sides, one unit deep as in the pixels.
    shapes += [
        f'<rect x="12" y="23" width="13" height="2" fill="{c["r"]}"/>',
        f'<path d="M24 19L30 24L24 29Z" fill="{c["m"]}"/>',
        f'<path d="M24 20L28.8 24L24 28Z" fill="{c["r"]}"/>',
    ]
    return shapes


def write_svg(name, shapes):
    with open(name, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
                'viewBox="0 0 32 32">\n')
        f.write("\n".join(shapes) + "\n</svg>\n")


if __name__ == "__main__":
    write_xpm("quendo32.xpm", draw(32))
    write_xpm("quendo16.xpm", draw(16))
    write_svg("quendo.svg", vector())
