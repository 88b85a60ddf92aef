#!/usr/bin/env python3
"""Shows what a screenshot looks like to players with one of the three colour-vision
deficiencies: protanopia (no long-wave cones), deuteranopia (no middle-wave cones) and
tritanopia (no short-wave cones). Uses the standard library only.

  python3 tools/cvd/cvd.py shot.png [out-dir]     writes shot-protanopia.png, -deuteranopia.png,
                                                 -tritanopia.png (beside the shot by default)
  python3 tools/cvd/cvd.py --palette              prints the pickups' colour-blind palette and the
                                                 smallest colour difference between any two of
                                                 its colours, as seen with each deficiency

The simulation is Machado, Oliveira and Fernandes (2009) at full severity: a 3x3 matrix applied
in linear RGB (sRGB decoded first, encoded again after). Colour differences are CIE76 delta E in
CIELAB (D65); about 2.3 is the smallest difference people notice, 10 and more reads as clearly
different at a glance.
"""
import os
import struct
import sys
import zlib

MATRICES = {
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}

# The pickups' colours in the colour-blind look come from the generator that writes them; the
# city's road and sky are what they are seen against.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "citygen"))
from citygen import SAFE_PALETTE as PALETTE  # noqa: E402
BACKGROUND = {
    "road": (0.30, 0.31, 0.34),
    "sky": (0.80, 0.88, 0.98),
}


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = min(1.0, max(0.0, c))
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def simulate(rgb, matrix):
    """An sRGB colour (0..1 channels) as seen with the deficiency of `matrix`."""
    lin = [to_linear(c) for c in rgb]
    return tuple(to_srgb(sum(m * c for m, c in zip(row, lin))) for row in matrix)


def lab(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(a, b):
    return sum((p - q) ** 2 for p, q in zip(lab(a), lab(b))) ** 0.5


# ---------------------------------------------------------------------------------------------
# PNG: 8-bit RGB or RGBA, not interlaced (what the game's screenshots are).

def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s: no image header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("%s: only 8-bit RGB or RGBA, not interlaced, is read" % path)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            corner = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def write_png(path, width, height, channels, rows):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    colour = 2 if channels == 3 else 6
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def simulate_image(rows, channels, matrix):
    # A table per channel pair would be smaller; a cache of seen colours is fast enough for
    # screenshots, whose flat toy colours repeat a lot.
    cache, out = {}, []
    for row in rows:
        line = bytearray(row)
        for i in range(0, len(line), channels):
            key = bytes(line[i:i + 3])
            mapped = cache.get(key)
            if mapped is None:
                sim = simulate([c / 255 for c in key], matrix)
                mapped = bytes(round(c * 255) for c in sim)
                cache[key] = mapped
            line[i:i + 3] = mapped
        out.append(bytes(line))
    return out


def print_palette():
    names = list(PALETTE)
    for vision in ["normal"] + list(MATRICES):
        def seen(rgb):
            return rgb if vision == "normal" else simulate(rgb, MATRICES[vision])
        pairs = [(delta_e(seen(PALETTE[a]), seen(PALETTE[b])), a, b)
                 for i, a in enumerate(names) for b in names[i + 1:]]
        worst = min(pairs)
        back = min((delta_e(seen(PALETTE[a]), seen(BACKGROUND[g])), a, g) for a in names for g in BACKGROUND)
        print("%-13s closest pickups: %-11s / %-11s dE %5.1f   closest to the street: %s on %s dE %5.1f"
              % (vision, worst[1], worst[2], worst[0], back[1], back[2], back[0]))


def main(argv):
    if len(argv) == 2 and argv[1] == "--palette":
        print_palette()
        return 0
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 64
    source = argv[1]
    out_dir = argv[2] if len(argv) == 3 else os.path.dirname(os.path.abspath(source))
    try:
        width, height, channels, rows = read_png(source)
    except (OSError, ValueError, zlib.error) as e:
        print("cvd: %s" % e, file=sys.stderr)
        return 65
    os.makedirs(out_dir, exist_ok=True)
    stem = os.path.splitext(os.path.basename(source))[0]
    for vision, matrix in MATRICES.items():
        path = os.path.join(out_dir, "%s-%s.png" % (stem, vision))
        write_png(path, width, height, channels, simulate_image(rows, channels, matrix))
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
