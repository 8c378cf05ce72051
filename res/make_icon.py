#!/usr/bin/env python3
"""Write the vxqaevum plug-in icon: one 32 x 32 image, 16 colours (4 bpp).

Usage: python3 make_icon.py [OUT]    (default: vxqaevum.ico beside this script)

The picture is an hourglass: dark red wooden caps and posts, a cyan glass
bulb with a white glint, and yellow sand running from the upper bulb into a
pile in the lower one. Everything outside the drawing is transparent.
The output depends only on this file: no randomness, no timestamps.
"""

import os
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00),  # 0  black
    (0x80, 0x00, 0x00),  # 1  dark red
    (0x00, 0x80, 0x00),  # 2  dark green
    (0x80, 0x80, 0x00),  # 3  olive
    (0x00, 0x00, 0x80),  # 4  navy
    (0x80, 0x00, 0x80),  # 5  purple
    (0x00, 0x80, 0x80),  # 6  teal
    (0xC0, 0xC0, 0xC0),  # 7  silver
    (0x80, 0x80, 0x80),  # 8  grey
    (0xFF, 0x00, 0x00),  # 9  red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 magenta
    (0x00, 0xFF, 0xFF),  # 14 cyan
    (0xFF, 0xFF, 0xFF),  # 15 white
]

# One character per pixel; '.' is transparent.
INK = {
    "K": 0,   # outline
    "R": 1,   # wood
    "Y": 11,  # sand
    "c": 14,  # glass
    "W": 15,  # glint on the glass
}
TRANSPARENT = "."

# Top row first, as it is seen.
PICTURE = """
..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..
..KRRRRRRRRRRRRRRRRRRRRRRRRRRK..
..KRRRRRRRRRRRRRRRRRRRRRRRRRRK..
..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..
...KRK.KccccccccccccccccK.KRK...
...KRK.KcWccccccccccccccK.KRK...
...KRK.KcWccccccccccccccK.KRK...
...KRK.KcWccccccccccccccK.KRK...
...KRK.KcWccccccccccccccK.KRK...
...KRK..KcWccccccccccccK..KRK...
...KRK...KccccccccccccK...KRK...
...KRK....KYYYYccYYYYK....KRK...
...KRK.....KYYYYYYYYK.....KRK...
...KRK......KYYYYYYK......KRK...
...KRK.......KYYYYK.......KRK...
...KRK........KYYK........KRK...
...KRK........KYYK........KRK...
...KRK.......KcYYcK.......KRK...
...KRK......KccYYccK......KRK...
...KRK.....KcccYYcccK.....KRK...
...KRK....KccccYYccccK....KRK...
...KRK...KcccccYYcccccK...KRK...
...KRK..KccccccYYccccccK..KRK...
...KRK.KccccccYYYYccccccK.KRK...
...KRK.KccccYYYYYYYYccccK.KRK...
...KRK.KccYYYYYYYYYYYYccK.KRK...
...KRK.KYYYYYYYYYYYYYYYYK.KRK...
...KRK.KYYYYYYYYYYYYYYYYK.KRK...
..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..
..KRRRRRRRRRRRRRRRRRRRRRRRRRRK..
..KRRRRRRRRRRRRRRRRRRRRRRRRRRK..
..KKKKKKKKKKKKKKKKKKKKKKKKKKKK..
"""


def parse_picture(text):
    """Return the picture as a list of SIZE rows of SIZE characters."""
    rows = text.strip("\n").split("\n")
    if len(rows) != SIZE:
        raise ValueError("picture has %d rows, want %d" % (len(rows), SIZE))
    for n, row in enumerate(rows):
        if len(row) != SIZE:
            raise ValueError("picture row %d has %d pixels, want %d" % (n, len(row), SIZE))
        for ch in row:
            if ch != TRANSPARENT and ch not in INK:
                raise ValueError("picture row %d: unknown character %r" % (n, ch))
    return rows


def image_bytes(rows):
    """The BITMAPINFOHEADER, palette, 4-bit colour image and 1-bit AND mask."""
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        indices = [0 if ch == TRANSPARENT else INK[ch] for ch in row]
        for left, right in zip(indices[0::2], indices[1::2]):
            colour.append(left << 4 | right)  # high nibble = left pixel
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == TRANSPARENT)  # 1 = transparent
        mask += bits.to_bytes(SIZE // 8, "big")  # 32 px = 4 bytes, no padding
    header = struct.pack(
        "<IiiHHIIiiII",
        40,                       # biSize
        SIZE,                     # biWidth
        2 * SIZE,                 # biHeight: colour image + mask
        1,                        # biPlanes
        4,                        # biBitCount
        0,                        # biCompression = BI_RGB
        len(colour) + len(mask),  # biSizeImage
        0, 0,                     # pixels per metre, unused
        len(PALETTE),             # biClrUsed
        0,                        # biClrImportant
    )
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def icon_bytes(rows):
    """A whole .ico file holding one image."""
    image = image_bytes(rows)
    directory = struct.pack("<HHH", 0, 1, 1)  # reserved, type 1 = icon, 1 image
    offset = len(directory) + 16
    entry = struct.pack(
        "<BBBBHHII",
        SIZE, SIZE,    # width, height
        len(PALETTE),  # colour count
        0,             # reserved
        1,             # planes
        4,             # bits per pixel
        len(image),    # bytes in the image
        offset,        # where the image starts
    )
    return directory + entry + image


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: make_icon.py [OUT]\n")
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) == 2 else os.path.join(here, "vxqaevum.ico")
    data = icon_bytes(parse_picture(PICTURE))
    assert len(data) == 766, len(data)
    with open(out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
