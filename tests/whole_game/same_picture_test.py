#!/usr/bin/env python3
"""same_picture.py on small pictures: a golden with an arrow at a click, and
shots that show it as the golden does, moved, recoloured, of another shape,
or the busy pointer whole, recoloured into one colour or moved; differences
in and beside a left-out area.
  same_picture_test.py <same_picture.py>
"""

import os
import struct
import subprocess
import sys
import tempfile
import zipfile

WIDTH, HEIGHT = 64, 48
BACKGROUND, OUTLINE, FILL, OTHER_FILL = b"\x10\x20\x30\xff", b"\0\0\0\xff", b"\xff\xff\xff\xff", b"\0\xc0\0\xff"
ARROW = ["X.....", "XX....", "XOX...", "XOOX..", "XOOOX.", "XXXXXX"]
# The busy set's shapes: a square with an outline and a bar that moves.
BUSY_SHAPES = 15


def busy_shape(index):
    return bytes(0 if x in (0, 31) or y in (0, 31) or 1 + 2 * index <= x < 3 + 2 * index else 15
                 for y in range(32) for x in range(32))


def picture(draw=()):
    """A picture of the background with (x, y, colour) pixels drawn."""
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    for x, y, colour in draw:
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            pixels[y][x] = colour
    rows = b"".join(b"".join(pixels[y]) for y in reversed(range(HEIGHT)))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 32, 0, len(rows), 0, 0, 0, 0)
    return header + info + rows


def arrow(x, y, fill=FILL, drawing=ARROW):
    return [(x + column, y + row, OUTLINE if mark == "X" else fill)
            for row, line in enumerate(drawing) for column, mark in enumerate(line) if mark != "."]


def busy(x, y, index, outline=OUTLINE, fill=OTHER_FILL):
    shape = busy_shape(index)
    return [(x - 16 + column, y - 16 + row, outline if shape[row * 32 + column] == 0 else fill)
            for row in range(32) for column in range(32)]


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        archive = os.path.join(work, "DATA.ZIP")
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as members:
            members.writestr("WAIT.CUR", b"".join(
                (struct.pack("<HH", 32, 32) + busy_shape(index)).ljust(1028, b"\0")
                for index in range(BUSY_SHAPES)))
        golden = os.path.join(work, "golden.bmp")
        with open(golden, "wb") as file:
            file.write(picture(arrow(30, 20)))
        box, left_out = "busy@30,20", "2,2,4,4"
        cases = [
            ("the golden itself", arrow(30, 20), [box], 0, ""),
            ("the arrow moved by a pixel", arrow(31, 20), [box], 1, ""),
            ("the arrow recoloured", arrow(30, 20, OTHER_FILL), [box], 1, ""),
            ("another shape", arrow(30, 20, drawing=["XXXXXX"] * 6), [box], 1, ""),
            ("no pointer", [], [box], 1, ""),
            ("the busy pointer's third shape", busy(30, 20, 2), [box], 0, "busy 30,20\n"),
            ("the busy pointer in one colour", busy(30, 20, 2, fill=OUTLINE), [box], 1, ""),
            ("the busy pointer moved by a pixel", busy(30, 21, 2), [box], 1, ""),
            ("the busy pointer beside its square", busy(30, 20, 2) + [(10, 40, FILL)], [box], 1,
             "busy 30,20\n"),
            ("a difference in a left-out area", arrow(30, 20) + [(3, 3, FILL)], [box, left_out], 0, ""),
            ("a difference beside it", arrow(30, 20) + [(6, 3, FILL)], [box, left_out], 1, ""),
        ]
        for what, draw, areas, status, told in cases:
            shot = os.path.join(work, "shot.bmp")
            with open(shot, "wb") as file:
                file.write(picture(draw))
            run = subprocess.run([sys.executable, tool, "--archive", archive, shot, golden, *areas],
                                 capture_output=True, text=True)
            if (run.returncode, run.stdout) != (status, told):
                failures.append(f"{what}: exit {run.returncode} and {run.stdout!r}, not {status} and "
                                f"{told!r} {run.stderr}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print(f"same_picture.py: {len(cases)} cases")
    return bool(failures)


if __name__ == "__main__":
    sys.exit(main())
