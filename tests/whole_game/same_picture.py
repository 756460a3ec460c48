#!/usr/bin/env python3
"""Whether a session's shot shows the same picture as its golden:

  same_picture.py [--archive DATA.ZIP] SHOT GOLDEN [AREA...]

SHOT and GOLDEN are 32-bit bottom-up BMP files of one size. Every pixel in
which they differ must lie in an AREA, each either

  X,Y,WIDTH,HEIGHT  left out: a readout of the game's clock, which runs on
                    further while a loaded machine draws;
  busy@X,Y          the busy pointer's square with its hot spot at X,Y, for
                    a shot taken while a click's action runs, which shows
                    the busy pointer there once the action has lasted a
                    moment of the game's clock.

Where the shot differs from the golden in the busy pointer's square, the
shot must show one of the busy set's shapes there (from WAIT.CUR, the busy
set's resource in the install's archive, DATA.ZIP: 15 shapes of 32 by 32 colour bytes
at 1028-byte steps, each after its 16-bit width and height), drawn whole: each colour of the
shape one colour of the shot, and no two of them the same. Anything else in
it, a pointer drawn moved, recoloured or of another shape among them, makes
the pictures differ. The pointer is not left out otherwise: the shot must
show it as the golden does.

Prints `busy X,Y` for each busy pointer's square in which the shot shows
the busy pointer (a shot that must not become a golden), and exits with 0
when the pictures are the same, 1 when they differ and 2 on a fault.
"""

import struct
import sys
import zlib

BUSY_SHAPES = 15
BUSY_SHAPE_STEP = 1028
BUSY_SIDE = 32
BUSY_HOT_SPOT = 16
TRANSPARENT = 13


class Picture:
    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read()
        if self.data[:2] != b"BM":
            raise ValueError(f"{path} is no BMP file")
        self.start = struct.unpack_from("<I", self.data, 10)[0]
        self.width, self.height = struct.unpack_from("<ii", self.data, 18)
        if struct.unpack_from("<H", self.data, 28)[0] != 32 or self.height <= 0:
            raise ValueError(f"{path} is not a 32-bit bottom-up BMP file")

    def row(self, y):
        """The bytes of row y, counted from the top."""
        at = self.start + (self.height - 1 - y) * self.width * 4
        return self.data[at:at + self.width * 4]

    def pixel(self, x, y):
        at = self.start + ((self.height - 1 - y) * self.width + x) * 4
        return self.data[at:at + 4]


def archive_member(archive, wanted):
    """The bytes of the member `wanted` (any case) of the install's archive:
    members one after another, each after its local header, stored or
    deflated; the directory lies in a file of its own."""
    with open(archive, "rb") as file:
        data = file.read()
    at = 0
    while data[at:at + 4] == b"PK\x03\x04":
        method, = struct.unpack_from("<H", data, at + 8)
        packed, _, name_bytes, extra_bytes = struct.unpack_from("<IIHH", data, at + 18)
        name = data[at + 30:at + 30 + name_bytes].decode("latin-1")
        start = at + 30 + name_bytes + extra_bytes
        if name.upper() == wanted:
            member = data[start:start + packed]
            return zlib.decompress(member, -15) if method == 8 else member
        at = start + packed
    raise ValueError(f"{archive} holds no {wanted}")


def read_busy_set(archive):
    """The busy set's shapes, each a list of rows of colour bytes."""
    data = archive_member(archive, "WAIT.CUR")
    name = "WAIT.CUR"
    path = f"{archive}:{name}"
    shapes = []
    for index in range(BUSY_SHAPES):
        at = index * BUSY_SHAPE_STEP
        width, height = struct.unpack_from("<HH", data, at)
        if (width, height) != (BUSY_SIDE, BUSY_SIDE):
            raise ValueError(f"busy shape {index} of {path} is {width} by {height}")
        pixels = data[at + 4:at + 4 + width * height]
        shapes.append([pixels[y * width:(y + 1) * width] for y in range(height)])
    return shapes


def read_area(text):
    if text.startswith("busy@"):
        x, y = (int(word) for word in text[5:].split(","))
        return ("busy", x - BUSY_HOT_SPOT, y - BUSY_HOT_SPOT, BUSY_SIDE, BUSY_SIDE)
    x, y, width, height = (int(word) for word in text.split(","))
    return ("left out", x, y, width, height)


def inside(area, x, y):
    _, left, top, width, height = area
    return left <= x < left + width and top <= y < top + height


def shows_busy_shape(shot, golden, area, shapes):
    """Whether the shot shows one of the busy shapes whole in the square:
    every colour of the shape one colour of the shot, no two the same; a
    transparent pixel shows what the golden shows."""
    _, left, top, _, _ = area
    for shape in shapes:
        colours = {}
        shown = True
        for row, line in enumerate(shape):
            y = top + row
            for column, colour in enumerate(line):
                x = left + column
                if not (0 <= x < shot.width and 0 <= y < shot.height):
                    continue
                pixel = shot.pixel(x, y)
                if colour == TRANSPARENT:
                    shown = pixel == golden.pixel(x, y)
                else:
                    shown = colours.setdefault(colour, pixel) == pixel
                if not shown:
                    break
            if not shown:
                break
        if shown and len(set(colours.values())) == len(colours):
            return True
    return False


def compare(shot, golden, areas, shapes):
    """Whether the pictures are the same but in the areas; and the busy
    squares in which the shot shows the busy pointer."""
    if (shot.width, shot.height, shot.start) != (golden.width, golden.height, golden.start) or \
            len(shot.data) != len(golden.data) or shot.data[:shot.start] != golden.data[:golden.start]:
        return False, []
    differing = set()  # the areas in which the pictures differ
    same = True
    for y in range(shot.height):
        shot_row, golden_row = shot.row(y), golden.row(y)
        if shot_row == golden_row:
            continue
        for x in range(shot.width):
            if shot_row[4 * x:4 * x + 4] == golden_row[4 * x:4 * x + 4]:
                continue
            area = next((area for area in areas if inside(area, x, y)), None)
            if area is None:
                same = False
            else:
                differing.add(area)
    busy = [area for area in areas
            if area[0] == "busy" and shows_busy_shape(shot, golden, area, shapes)]
    same = same and all(area[0] != "busy" or area in busy for area in differing)
    return same, busy


def main():
    arguments = sys.argv[1:]
    archive = None
    if arguments[:1] == ["--archive"]:
        archive, arguments = arguments[1], arguments[2:]
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        shot, golden = Picture(arguments[0]), Picture(arguments[1])
        areas = [read_area(text) for text in arguments[2:]]
        if any(area[0] == "busy" for area in areas) and archive is None:
            raise ValueError("a busy pointer's square without the archive of the busy set")
        shapes = read_busy_set(archive) if archive else []
    except (OSError, ValueError, struct.error, zlib.error) as fault:
        print(f"same_picture.py: {fault}", file=sys.stderr)
        return 2
    same, busy = compare(shot, golden, areas, shapes)
    for _, left, top, _, _ in busy:
        print(f"busy {left + BUSY_HOT_SPOT},{top + BUSY_HOT_SPOT}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
