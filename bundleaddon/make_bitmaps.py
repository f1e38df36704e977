#!/usr/bin/env python3
"""Draws the two 16 x 16 menu pictures of the file groups plug-in.

Writes resources/OPENGROUPBMP.bmp and resources/SAVEGROUPBMP.bmp: uncompressed
BMP files, 8 bits a pixel with a 256-colour palette, bottom-up rows. The
background is magenta, the colour a menu or button treats as transparent
when it takes it from the lower-left pixel. Run it again after changing a
picture; the build embeds whatever lies in resources/.
"""

import struct
from pathlib import Path

PALETTE = {
    ".": (255, 0, 255),    # background, transparent
    "K": (0, 0, 0),        # outline
    "W": (255, 255, 255),  # paper, label
    "G": (128, 128, 128),  # text lines on paper, shutter
    "Y": (255, 214, 64),   # folder front
    "D": (192, 150, 32),   # folder back
    "B": (32, 64, 176),    # disk body
    "S": (192, 192, 192),  # disk shutter
}

# An open folder with two sheets standing in it.
OPEN_GROUP = [
    "................",
    ".....KKKKKK.....",
    ".....KWWWWKK....",
    "...KKKKKKWKWK...",
    "...KWWWWKKWWK...",
    ".KKKWGGGWKGWK...",
    "KDDKWWWWWKWWK...",
    "KDDKWGGGWKGWK...",
    "KDDKWWWWWKKKK...",
    "KDKKKKKKKKKKKKKK",
    "KDKYYYYYYYYYYYK.",
    "KKYYYYYYYYYYYK..",
    "KKYYYYYYYYYYYK..",
    "KYYYYYYYYYYYK...",
    "KKKKKKKKKKKKK...",
    "................",
]

# Two disks, one behind the other.
SAVE_GROUP = [
    "................",
    "...KKKKKKKKKKKK.",
    "...KBKWWWWWWKBK.",
    "...KBKWWWWWWKBK.",
    "KKKKKKKKKKKKKBK.",
    "KBKWWWWWWWKBKBK.",
    "KBKWGGGGGWKBKBK.",
    "KBKWWWWWWWKBKBK.",
    "KBKWGGGGGWKBKBK.",
    "KBBKKKKKKKBBKBK.",
    "KBBBBBBBBBBBKKK.",
    "KBBKKKKKKKBBK...",
    "KBBKSSKGSKBBK...",
    "KBBKSSKGSKBBK...",
    "KKKKKKKKKKKKK...",
    "................",
]


def bmp_8bit(rows):
    if len(rows) != 16 or any(len(row) != 16 for row in rows):
        raise ValueError("a picture is 16 rows of 16 pixels")
    keys = list(PALETTE)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE.values())
    palette += bytes(4 * (256 - len(keys)))
    # 16 pixels of one byte fill a row exactly: no padding to 4 bytes needed.
    pixels = b"".join(bytes(keys.index(c) for c in row) for row in reversed(rows))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    return header + info + palette + pixels


def main():
    out = Path(__file__).resolve().parent / "resources"
    (out / "OPENGROUPBMP.bmp").write_bytes(bmp_8bit(OPEN_GROUP))
    (out / "SAVEGROUPBMP.bmp").write_bytes(bmp_8bit(SAVE_GROUP))


if __name__ == "__main__":
    main()
