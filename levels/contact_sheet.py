#!/usr/bin/env python3
"""Draws levels of the catalogue on one PNG, to look at them by eye.

    contact_sheet.py OUT.png [--daily] [IDS ...] [--random N [--seed S]]

IDS are level ids or ranges ("1-20 57"); --random picks N levels at random instead.
Each level is a 2 x 2 block of its cards under its id and word; a pair card shows its two
pictures side by side. Needs rsvg-convert (librsvg2-bin); the SVGs are inlined, so nothing
else is read but levels/art/.
"""

import argparse
import base64
import html
import random
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CELL = 120
GAP = 8
CAPTION = 26
PER_ROW = 5


def read_levels(path):
    levels = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split("\t")
        levels[fields[0]] = (fields[1], fields[3].split())
    return levels


def pick(levels, ids, count, seed):
    if count:
        return random.Random(seed).sample(sorted(levels), count)
    chosen = []
    for text in ids:
        if text in levels:  # a daily id, "00101-1"
            chosen.append(text)
            continue
        first, _, last = text.partition("-")
        for number in range(int(first), int(last or first) + 1):
            if str(number) in levels:
                chosen.append(str(number))
    return chosen


def image(name, x, y, size):
    data = base64.b64encode((HERE / "art" / f"{name}.svg").read_bytes()).decode()
    return (f'<image x="{x}" y="{y}" width="{size}" height="{size}" '
            f'href="data:image/svg+xml;base64,{data}"/>')


def card(art, x, y):
    parts = [f'<rect x="{x}" y="{y}" width="{CELL}" height="{CELL}" rx="10" fill="#fff" stroke="#bbb"/>']
    names = art.split("+")
    size = (CELL - 12) // len(names)
    for i, name in enumerate(names):
        parts.append(image(name, x + 6 + i * size, y + (CELL - size) // 2, size))
    return parts


def sheet(levels, chosen):
    block_w = 2 * CELL + GAP
    block_h = CAPTION + 2 * CELL + GAP
    rows = (len(chosen) + PER_ROW - 1) // PER_ROW
    width = PER_ROW * (block_w + 3 * GAP) + GAP
    height = rows * (block_h + 3 * GAP) + GAP
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">',
             f'<rect width="{width}" height="{height}" fill="#e8e4f4"/>']
    for n, level in enumerate(chosen):
        word, arts = levels[level]
        x = GAP + (n % PER_ROW) * (block_w + 3 * GAP)
        y = GAP + (n // PER_ROW) * (block_h + 3 * GAP)
        parts.append(f'<text x="{x}" y="{y + 19}" font-family="sans-serif" font-size="18" '
                     f'font-weight="bold">{html.escape(level)} {html.escape(word)}</text>')
        for i, art in enumerate(arts):
            parts += card(art, x + (i % 2) * (CELL + GAP), y + CAPTION + (i // 2) * (CELL + GAP))
    parts.append("</svg>")
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("ids", nargs="*")
    parser.add_argument("--daily", action="store_true")
    parser.add_argument("--random", type=int, default=0)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    levels = read_levels(HERE / ("daily.tsv" if args.daily else "main.tsv"))
    chosen = pick(levels, args.ids, args.random, args.seed)
    if not chosen:
        sys.exit("no levels chosen")
    subprocess.run(["rsvg-convert", "-f", "png", "-o", args.out],
                   input=sheet(levels, chosen).encode(), check=True)
    print(args.out, " ".join(chosen))


if __name__ == "__main__":
    main()
