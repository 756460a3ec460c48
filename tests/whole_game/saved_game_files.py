"""Saved games of a session: their chunks, the masked comparison of two of
them, and the damaged copies that a running game must refuse.

  saved_game_files.py same <mask from> <mask to> <first> <second>
      whether <first> and <second> hold the same game: equal but in the
      fields that time changes, each masked whole, and in the bytes that a
      load renews. Two saves of one play, <mask from> and <mask to>, must
      differ, and only in those fields: a field that time changes but the
      check does not know of fails it by name, never by chance.
  saved_game_files.py pool <saved game>
      the record pool's records in the saved game, one a line: the kind
      and the owner's id in hexadecimal ("1 6040a").
  saved_game_files.py pending <saved game>
      the object world's pending actions, one a line: the list (arrival or
      deferred), the kind, the object's and the actor's ids and the point
      ("arrival 4 0 0 600 385").
  saved_game_files.py place <saved game> <id>
      where the object state of the object <id> (hexadecimal) puts it: its
      x and y ("160 380").
  saved_game_files.py feed <log> <save folder> <damaged folder> <kept folder>
      makes the damaged copies of the game's first saved game in slot 1 and
      feeds them to the running game, which loads slots 1 to 8 in turn, again
      and again, after one load of its own (see feed()).
"""
import os
import re
import struct
import sys
import time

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


# The dialogue chunk: a mark byte, then the count and capacity of each of
# its three tables (the scripts' entries, the node pool, the state pool),
# then the entries and nodes, 12 bytes each.
DIALOGUE_TABLES = 3
DIALOGUE_RECORD = 12
# The space chunk: its start marker, two words, the marker of the player's
# set; the set's head with its system count, and from SYSTEMS_AT on its
# systems, 18 words each, of which word 12 is the automatic target.
SECTION_MARKER = 0x0A0A0A0A
SECTION_MARKER_AT = 12
SYSTEM_COUNT_AT = 16 + 30
PLAYER_SYSTEMS = 35
SYSTEMS_AT = 214
SYSTEM_BYTES = 18 * WORD
AUTOMATIC_TARGET_AT = 12 * WORD
# The player's two generators. Their automatic targets are not kept by a
# load: the saved profile, selected anew, sets every system's target to its
# own value. They need not be kept: every damage check of the systems' step
# sets both generators' targets anew from the power state, and the first
# step after a load makes one (the load starts the check's period over)
# before the systems' values follow their targets; no other step reads them.
GENERATORS = (33, 34)
# The world's image: its flag that it was restored.
WORLD_RESTORED = 572


def renewed(data):
    """The places of the bytes a load sets anew: the dialogue tables' record
    pointers (each entry's node array, each node's state bytes and lines),
    which point at blocks the load allocates; the record pool's links (each
    record's next one, as the pool listed it, records that a save leaves
    out included), which the load makes anew; the world's flag that it was
    restored; and the automatic targets of the player's generators, which
    the saved profile, selected anew, sets again."""
    places = chunks(data)
    try:
        records, _ = pool_records(data, places[0][1])
    except Damaged as fault:
        sys.exit(f"a saved game whose record pool this check does not read: {fault}")
    dialogue, world, space = places[1][1], places[5][1], places[4][1]
    entries, _, nodes, _, _, _ = struct.unpack_from(f"<{2 * DIALOGUE_TABLES}I", data, dialogue + 1)
    first_entry = dialogue + 1 + 2 * DIALOGUE_TABLES * WORD
    first_node = first_entry + entries * DIALOGUE_RECORD
    bytes_ = set()
    for entry in range(entries):
        start = first_entry + entry * DIALOGUE_RECORD + 8
        bytes_ |= set(range(start, start + WORD))
    for node in range(nodes):
        start = first_node + node * DIALOGUE_RECORD + 4
        bytes_ |= set(range(start, start + 2 * WORD))
    for _, record in records:
        bytes_ |= set(range(record + POOL_RECORD_NEXT, record + POOL_RECORD_NEXT + WORD))
    bytes_.add(world + WORLD_RESTORED)
    if struct.unpack_from("<I", data, space + SECTION_MARKER_AT)[0] == SECTION_MARKER:
        if struct.unpack_from("<i", data, space + SYSTEM_COUNT_AT)[0] != PLAYER_SYSTEMS:
            sys.exit("a saved game whose player's set is not the player's")
        for system in GENERATORS:
            start = space + SYSTEMS_AT + SYSTEM_BYTES * system + AUTOMATIC_TARGET_AT
            bytes_ |= set(range(start, start + WORD))
    return bytes_


# The object world's chunk: the record pool's section (its mark, the clock
# at the save, each record after its kind word, the end word), the location
# header (its tag, a byte and ten words), the two pending-action sections
# (a tag, a count and the records), then the object states' tag and their
# records, three lists each ended by a record whose owner is -1.
POOL_MARK = 0x01010101
POOL_END = -1
POOL_RECORD_BYTES = {1: 52, 2: 228, 4: 36, 8: 28, 16: 56, 32: 20}
POOL_RECORD_NEXT = 12
LOCATION_HEADER_TAG = 0x10101010
LOCATION_HEADER_BYTES = WORD + 1 + 10 * WORD
PENDING_SECTIONS = (0x40404040, 0x04040404)
PENDING_LISTS = ("arrival", "deferred")
PENDING_RECORD_BYTES = 24
# A pending action: its kind byte (three pad bytes), the object's id, the
# tool's, the actor's, the point.
PENDING_RECORD = "<B3xiiiii"
# An object state's x and y (the full save's layout).
OBJECT_STATE_PLACE = 28
OBJECT_STATES_TAG = 0x02020202
OBJECT_STATE_LISTS = 3
OBJECT_STATE_BYTES = 228
OBJECT_STATES_END = -1
# Fields that hold a time: offsets in a record of each pool kind (a full
# save's due time less the clock, a companion's two crossing times less the
# clock), and in an object state (as the full save). A list's end record is
# the buffer of the states before it with its owner set to -1: it carries
# the last state's time along.
POOL_TIME_FIELDS = {2: (224,), 4: (28, 32)}
OBJECT_STATE_TIME_LEFT = 224
# The space chunk's player's set: the regulators' block follows the head,
# the system count and the kind; each generator's interval end and next
# change are clock values, and so is the store's next outage drop.
REGULATORS_AT = SYSTEM_COUNT_AT + 2 * WORD
GENERATOR_BYTES = 28
GENERATOR_TIME_FIELDS = (12, 16)
STORE_TIME = 64


class Damaged(Exception):
    pass


def word_at(data, at, signed=False):
    if at + WORD > len(data):
        raise Damaged(f"a word at {at} behind the end")
    return struct.unpack_from("<i" if signed else "<I", data, at)[0]


def pool_records(data, start):
    """(kind, place) of each record of the record pool's section at `start`
    (its mark, the clock, each record after its kind word, the end word)."""
    if word_at(data, start) != POOL_MARK:
        raise Damaged("no record pool section")
    records, at = [], start + 2 * WORD
    while (kind := word_at(data, at, signed=True)) != POOL_END:
        if kind not in POOL_RECORD_BYTES:
            raise Damaged(f"a pool record of kind {kind}")
        records.append((kind, at + WORD))
        at += WORD + POOL_RECORD_BYTES[kind]
    return records, at + WORD


def pending_sections(data, at):
    """(list name, place) of each record of the pending-action sections
    after the location header at `at`, and where the sections end."""
    if word_at(data, at) != LOCATION_HEADER_TAG:
        raise Damaged("no location header")
    at += LOCATION_HEADER_BYTES
    records = []
    for tag, name in zip(PENDING_SECTIONS, PENDING_LISTS):
        if word_at(data, at) != tag:
            raise Damaged(f"no pending section {tag:#x}")
        count = word_at(data, at + WORD)
        records += [(name, at + 2 * WORD + i * PENDING_RECORD_BYTES) for i in range(count)]
        at += 2 * WORD + count * PENDING_RECORD_BYTES
    return records, at


def object_states(data, at):
    """The place of each object state from the object states' tag at `at`."""
    if word_at(data, at) != OBJECT_STATES_TAG:
        raise Damaged("no object states")
    at += WORD
    states = []
    for _ in range(OBJECT_STATE_LISTS):
        ended = False
        while not ended:
            ended = word_at(data, at, signed=True) == OBJECT_STATES_END
            states.append(at)
            at += OBJECT_STATE_BYTES
    return states


def object_world(data):
    """The pool's records, the pending actions and the object states of the
    object world's chunk."""
    try:
        pool, at = pool_records(data, chunks(data)[0][1])
        pending, at = pending_sections(data, at)
        return pool, pending, object_states(data, at)
    except Damaged as fault:
        sys.exit(f"a saved game whose object world this check does not read: {fault}")


def object_world_time_fields(data, start):
    """The starts of the time fields of the object world's chunk at `start`."""
    records, at = pool_records(data, start)
    fields = [start + WORD]
    for kind, record in records:
        fields += [record + offset for offset in POOL_TIME_FIELDS.get(kind, ())]
    _, at = pending_sections(data, at)
    return fields + [state + OBJECT_STATE_TIME_LEFT for state in object_states(data, at)]


def space_time_fields(data, start):
    """The starts of the time fields of the space chunk at `start`."""
    if word_at(data, start + SECTION_MARKER_AT) != SECTION_MARKER:
        return []
    regulators = start + REGULATORS_AT
    fields = [regulators + GENERATOR_BYTES * generator + offset
              for generator in range(2) for offset in GENERATOR_TIME_FIELDS]
    return fields + [regulators + STORE_TIME]


def timed(data):
    """The places of the bytes of every field that holds a time, each field
    whole: a field whose low bytes came out the same in two saves (their
    clocks 256 apart, say) is a time all the same."""
    places = chunks(data)
    try:
        starts = object_world_time_fields(data, places[0][1]) + space_time_fields(data, places[4][1])
    except Damaged as fault:
        sys.exit(f"a saved game whose layout this check does not know: {fault}")
    return {start + i for start in starts for i in range(WORD)}


def place_name(data, at):
    """A byte's place as its chunk and its offset in the chunk's data."""
    for chunk, (_, start, size) in enumerate(chunks(data)):
        if start <= at < start + size:
            return f"chunk {chunk} +{at - start}"
    return f"byte {at}"


def same(mask_from, mask_to, first, second):
    if len(mask_from) != len(mask_to):
        sys.exit("two saves of one play of different sizes: more than time went on")
    went_on = [i for i in range(len(mask_from)) if mask_from[i] != mask_to[i]]
    if not went_on:
        sys.exit("the two saves of one play are the same: nothing went on")
    times = timed(mask_from)
    untimed = [place_name(mask_from, i) for i in went_on if i not in times]
    if untimed:
        sys.exit("two saves of one play differ outside the fields that hold a time: "
                 f"{untimed[:16]}")
    if len(first) != len(second) or len(first) != len(mask_from):
        return f"sizes {len(first)} and {len(second)}"
    skipped = timed(first) | renewed(first)
    differ = [place_name(first, i) for i in range(len(first))
              if first[i] != second[i] and i not in skipped]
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


RING_SLOTS = 8
# A slot is filled again this many loads before it is loaded.
FILLED_AHEAD = 4
OWN_LOADS = 1
OPENED = re.compile(rb"^dos: open 'C:.GAME([1-9]).SAV' -> ", re.M)
FEED_SECONDS = 400


def put(path, data):
    """The file at `path` replaced whole, as the game replaces its own."""
    with open(path + ".new", "wb") as out:
        out.write(data)
    os.replace(path + ".new", path)


def log_text(log):
    """The log as far as it is written (nothing before the game starts)."""
    try:
        with open(log, "rb") as text:
            return text.read()
    except FileNotFoundError:
        return b""


def game_ended(log):
    return re.search(rb"^(game finished|ended by signal)", log_text(log), re.M) is not None


def feed(log, saves, damaged, kept):
    """Started before the game, so that its own start cannot hold it up once
    the game runs: says so with <kept>/feeding. Once slot 1 holds a saved
    game, writes its damaged copies into `damaged` (one cut to the size of
    slot 0's, the new start's own); once slot 2 holds one, keeps slots 1 to 3
    in `kept` and puts the first eight copies into slots 1 to 8, and checks
    that the game had not loaded one of them yet; then, as the log tells of
    each load of the running game, puts the copy of the load four later into
    its slot (loaded four loads ago), and checks that the load of that slot
    had not come yet. Writes which copy each load read into <kept>/loads.txt;
    exits when every copy is loaded, or fails when the game ends first."""
    slot_of = lambda load: (load - 1) % RING_SLOTS + 1
    slot_path = lambda slot: os.path.join(saves, f"GAME{slot}.SAV")
    deadline = time.monotonic() + FEED_SECONDS

    def opened_slots():
        return [int(slot) for slot in OPENED.findall(log_text(log))][OWN_LOADS:]

    def await_slot(slot):
        while not os.path.exists(slot_path(slot)):
            if time.monotonic() > deadline or game_ended(log):
                sys.exit(f"no saved game in slot {slot}")
            time.sleep(0.02)

    open(os.path.join(kept, "feeding"), "w").close()
    await_slot(1)
    data = open(slot_path(1), "rb").read()
    for name, copy in damaged_copies(data, len(open(slot_path(0), "rb").read())):
        with open(os.path.join(damaged, f"{name}.sav"), "wb") as out:
            out.write(copy)
    copies = sorted(os.listdir(damaged))
    copy_path = lambda index: os.path.join(damaged, copies[index])
    await_slot(2)
    for slot in (1, 2, 3):
        put(os.path.join(kept, f"GAME{slot}.SAV"), open(slot_path(slot), "rb").read())
    for load in range(1, RING_SLOTS + 1):
        put(slot_path(slot_of(load)), open(copy_path(load - 1), "rb").read())
    if opened_slots():
        sys.exit("the game loaded slot 1 before the damaged copies were in their slots")
    seen = 0
    with open(os.path.join(kept, "loads.txt"), "w") as loads:
        while True:
            opened = opened_slots()
            for load in range(seen + 1, min(len(opened), len(copies)) + 1):
                if opened[load - 1] != slot_of(load):
                    sys.exit(f"load {load} read slot {opened[load - 1]}, not {slot_of(load)}")
                loads.write(f"{load} slot {slot_of(load)} {copies[load - 1]}\n")
                ahead = load + FILLED_AHEAD
                if RING_SLOTS < ahead <= len(copies):
                    put(slot_path(slot_of(ahead)), open(copy_path(ahead - 1), "rb").read())
                    if len(opened_slots()) >= ahead:
                        sys.exit(f"load {ahead} came before its copy was in slot {slot_of(ahead)}")
            seen = len(opened)
            if seen >= len(copies):
                return
            if time.monotonic() > deadline or game_ended(log):
                sys.exit(f"the game loaded {seen} of the {len(copies)} damaged copies")
            time.sleep(0.02)


def main():
    if sys.argv[1] == "same":
        files = [open(path, "rb").read() for path in sys.argv[2:6]]
        fault = same(*files)
        if fault:
            sys.exit(f"{sys.argv[4]} and {sys.argv[5]} are not the same game: {fault}")
    elif sys.argv[1] in ("pool", "pending", "place"):
        data = open(sys.argv[2], "rb").read()
        pool, pending, states = object_world(data)
        if sys.argv[1] == "pool":
            for kind, record in pool:
                print(f"{kind} {word_at(data, record):x}")
        elif sys.argv[1] == "pending":
            for name, record in pending:
                kind, thing, _, actor, x, y = struct.unpack_from(PENDING_RECORD, data, record)
                print(name, kind, thing, actor, x, y)
        else:
            owner = int(sys.argv[3], 16)
            for state in states:
                if word_at(data, state, signed=True) == owner:
                    print(*struct.unpack_from("<ii", data, state + OBJECT_STATE_PLACE))
    elif sys.argv[1] == "feed":
        feed(*sys.argv[2:6])
    else:
        sys.exit(__doc__)


main()
