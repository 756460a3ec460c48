"""Saved games of a session: their chunks, the masked comparison of two of
them, and the damaged copies that a running game must refuse.

  saved_game_files.py same <mask from> <mask to> <first> <second>
      whether <first> and <second> hold the same game: equal but in the bytes
      that time changes (those in which two saves of one play, <mask from>
      and <mask to>, differ) and in the bytes that a load renews.
  saved_game_files.py damage <saved game> <other saved game> <folder>
      writes the damaged copies of <saved game> into <folder>, one file each,
      named after its damage; one is cut to the size of <other saved game>.
"""
import struct
import sys

SIGNATURE_BYTES = 11
WORD = 4
CHUNKS = 9


def chunks(data):
    """Each chunk's (tag place, data place, data size)."""
    places, at = [], SIGNATURE_BYTES
    for _ in range(CHUNKS):
        _, length = struct.unpack_from("<II", data, at)
        places.append((at, at + 2 * WORD, length - WORD))
        at += WORD + length
    if at != len(data):
        sys.exit(f"a saved game of {len(data)} bytes whose chunks end at {at}")
    return places


def renewed(data):
    """The places of the bytes a load sets anew: the dialogue tables' record
    pointers (the one entry's node array, the one node's state bytes and
    lines), which point at blocks the load allocates; the world's flag that
    it was restored; and the two systems of the player's set that the saved
    profile, selected anew, sets again."""
    places = chunks(data)
    dialogue, world, space = places[1][1], places[5][1], places[4][1]
    bytes_ = set(range(dialogue + 25 + 8, dialogue + 25 + 12))
    bytes_ |= set(range(dialogue + 25 + 16, dialogue + 25 + 24))
    bytes_.add(world + 572)
    for system in (33, 34):
        start = space + 214 + 72 * system + 48
        bytes_ |= set(range(start, start + 8))
    return bytes_


def same(mask_from, mask_to, first, second):
    timed = {i for i in range(len(mask_from)) if mask_from[i] != mask_to[i]}
    if not timed:
        sys.exit("the two saves of one play are the same: nothing went on")
    if len(first) != len(second) or len(first) != len(mask_from):
        return f"sizes {len(first)} and {len(second)}"
    skipped = timed | renewed(first)
    differ = [i for i in range(len(first)) if first[i] != second[i] and i not in skipped]
    return f"bytes {differ[:16]} differ" if differ else ""


def damaged_copies(data, other_size):
    """(name, bytes) of every damaged copy."""
    places = chunks(data)
    copies = []

    def flipped(at, mask):
        copy = bytearray(data)
        copy[at] ^= mask
        return bytes(copy)

    # Where each chunk keeps a count or a tag of its own: the record pool's
    # tag, the dialogue tables' script count, the first global's tag, the
    # first area-flag record's length, the space state's start marker, the
    # world's last first-place entry, the movies' seen flags (the chunk's
    # length counts them), the library's read-list count, the message log's
    # mark.
    inner = {0: 0, 1: 4, 2: 3, 3: 3, 4: 0, 5: 1761, 6: None, 7: 259, 8: 0}
    for chunk, (tag, start, size) in enumerate(places):
        copies.append((f"chunk{chunk}_cut", data[:start + size // 2]))
        copies.append((f"chunk{chunk}_tag", flipped(tag, 0xFF)))
        copies.append((f"chunk{chunk}_length", flipped(tag + WORD, 0x80)))
        if inner[chunk] is not None:
            copies.append((f"chunk{chunk}_count", flipped(start + inner[chunk], 0x40)))
    copies.append(("another_size", data[:other_size]))
    copies.append(("empty", b""))
    return copies


def main():
    if sys.argv[1] == "same":
        files = [open(path, "rb").read() for path in sys.argv[2:6]]
        fault = same(*files)
        if fault:
            sys.exit(f"{sys.argv[4]} and {sys.argv[5]} are not the same game: {fault}")
    elif sys.argv[1] == "damage":
        data = open(sys.argv[2], "rb").read()
        other_size = len(open(sys.argv[3], "rb").read())
        for name, copy in damaged_copies(data, other_size):
            with open(f"{sys.argv[4]}/{name}.sav", "wb") as out:
                out.write(copy)
    else:
        sys.exit(__doc__)


main()
