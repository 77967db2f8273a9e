"""Perceptual hashes of the art, to find two drawings of a level that look nearly the same.

Each SVG is drawn at 32 x 32 on white by rsvg-convert, turned to grey, and hashed twice, as each
way misses some pairs the other finds: the top-left 8 x 8 of its discrete cosine transform, a bit
for each value above the median; and the differences of neighbours on a 9 x 8 grid, a bit for each
cell brighter than the next. Two drawings whose hashes differ in NEAR_BITS bits or fewer, either
way, look alike.
"""

import hashlib
import math
import struct
import subprocess
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

NEAR_BITS = 8
SIDE = 32
LOW = 8
_COSINES = [[math.cos(math.pi * (2 * x + 1) * u / (2 * SIDE)) for x in range(SIDE)] for u in range(LOW)]


def distance(a, b):
    """The bits in which two (cosine, difference) hashes differ, the closer of the two ways."""
    return min(bin(x ^ y).count("1") for x, y in zip(a, b))


def near(a, b):
    return distance(a, b) <= NEAR_BITS


def png_grey(data):
    """The grey levels (0-255, rows of SIDE) of an 8-bit RGB or RGBA PNG without interlacing."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG layout")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([(299 * line[x] + 587 * line[x + 1] + 114 * line[x + 2]) // 1000
                     for x in range(0, stride, channels)])
        previous = line
    return rows


def cosine_hash(rows):
    """The 64-bit cosine hash of SIDE x SIDE grey levels."""
    by_row = [[sum(c * v for c, v in zip(_COSINES[u], row)) for u in range(LOW)] for row in rows]
    low = [sum(_COSINES[v][y] * by_row[y][u] for y in range(SIDE)) for v in range(LOW) for u in range(LOW)]
    median = sorted(low[1:])[len(low[1:]) // 2]
    bits = 0
    for value in low:
        bits = bits << 1 | (value > median)
    return bits


def difference_hash(rows):
    """The 64-bit difference hash of SIDE x SIDE grey levels, on a grid of 9 columns by 8 rows."""
    edges = [round(i * SIDE / (LOW + 1)) for i in range(LOW + 2)]
    grid = [[sum(rows[y][x] for y in range(r * SIDE // LOW, (r + 1) * SIDE // LOW)
                 for x in range(edges[c], edges[c + 1])) / ((edges[c + 1] - edges[c]) * SIDE // LOW)
             for c in range(LOW + 1)] for r in range(LOW)]
    bits = 0
    for row in grid:
        for c in range(LOW):
            bits = bits << 1 | (row[c] > row[c + 1])
    return bits


def hash_of_svg(text, rasterizer="rsvg-convert"):
    """The (cosine, difference) hashes of an SVG document."""
    png = subprocess.run([rasterizer, "-w", str(SIDE), "-h", str(SIDE), "-b", "white"], input=text.encode(),
                         capture_output=True, check=True).stdout
    rows = png_grey(png)
    return cosine_hash(rows), difference_hash(rows)


def format_hash(value):
    return f"{value[0]:016x}{value[1]:016x}"


def parse_hash(text):
    return int(text[:16], 16), int(text[16:], 16)


def hashes(svgs, cache_file=None, jobs=8):
    """name -> hashes for SVG texts (name -> text), drawn jobs at a time; kept in cache_file by the
    texts' digests for later runs."""
    cache = {}
    if cache_file and Path(cache_file).is_file():
        for line in Path(cache_file).read_text().splitlines():
            digest, value = line.split("\t")
            cache[digest] = parse_hash(value)
    digests = {name: hashlib.md5(text.encode()).hexdigest() for name, text in svgs.items()}
    missing = sorted({d: n for n, d in digests.items() if d not in cache}.items())
    with ThreadPoolExecutor(jobs) as pool:
        for (digest, _), value in zip(missing, pool.map(lambda m: hash_of_svg(svgs[m[1]]), missing)):
            cache[digest] = value
    if cache_file and missing:
        Path(cache_file).parent.mkdir(parents=True, exist_ok=True)
        Path(cache_file).write_text("".join(f"{d}\t{format_hash(v)}\n" for d, v in sorted(cache.items())))
    return {name: cache[digest] for name, digest in digests.items()}
