/*
 * Loads a packed list of names, indexes it with a table of addresses and builds file names from it
 * on request. The table's entries point into the loaded list itself, so the list has to stay
 * loaded while names are looked up. sprite_names_load must run before sprite_file_name can answer
 * a name, and the two share the list, count and table through fixed guest globals. Each answer is
 * written to one shared buffer, which the next successful call overwrites.
 */
#include "game/pictures/sprite_names.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/shell/fatal_end.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the list's resource name, the message when its
// table cannot be allocated, and the three file-name suffixes.
constexpr std::uint32_t kNameListResource = 0x4F1C78;
constexpr std::uint32_t kNoNameTableMessage = 0x4F1C9D;
constexpr std::array<std::uint32_t, 3> kNameSuffixes = {0x4F1DB9, 0x4F1DBE, 0x4F1DC3};

constexpr std::uint32_t kNameTableKind = 0;
constexpr std::uint32_t kNameTableAllocLine = 61;
constexpr std::uint32_t kNameTableFreeLine = 79;
constexpr std::uint32_t kNoNameTableExitCode = 6;
constexpr std::uint32_t kNameListCountBytes = 4;

// What comes in front of the suffix: a name ends at its first blank.
constexpr char kNameEnd = ' ';

}  // namespace

void sprite_names_load() {
  // The loader reports the size through a guest address, so the word has to live in guest memory
  // rather than in a C++ local.
  GuestFrame locals(4);
  wr32(locals.address(), 0);
  const std::uint32_t list =
      load_required_resource(GameFn::sprite_names_load, kNameListResource, locals.address());
  const std::uint32_t size = rd32(locals.address());
  const std::uint32_t end = list + size;
  if (size < kNameListCountBytes)
    fail_malformed_resource(GameFn::sprite_names_load, kNameListResource, end);
  wr32(kSpriteNameList, list);
  const std::uint32_t count = rd32(list);
  wr32(kSpriteNameCount, count);
  // Each name takes at least its NUL.
  if (count > size - kNameListCountBytes)
    fail_malformed_resource(GameFn::sprite_names_load, kNameListResource, end);

  // Computed in 64 bits: a table too big for a 32-bit size becomes the same fatal end as a failed
  // allocation, not a wrapped, short table.
  const std::uint64_t table_bytes = std::uint64_t{count} * 4;
  const std::uint32_t table =
      table_bytes > UINT32_MAX
          ? 0
          : game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(table_bytes), kNameTableKind,
                                         kSpriteModuleSourceText, kNameTableAllocLine);
  if (table == 0)
    call_fatal_error(GameFn::sprite_names_load, kNoNameTableExitCode, kNoNameTableMessage);
  wr32(kSpriteNameTable, table);

  std::uint32_t name = list + kNameListCountBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t room = end - name;
    // A length equal to the room left means that no NUL came before the list's end; with no room
    // at all, both are 0 and the same test fails.
    const std::uint32_t length = room == 0 ? 0 : guest_text_length(name, room);
    if (length == room) fail_malformed_resource(GameFn::sprite_names_load, kNameListResource, end);
    wr32(table + 4 * i, name);
    // Steps over the name and its NUL: with "AB" and "C" as the first names, the table gets list +
    // 4 and then list + 7.
    name += length + 1;
  }
}

void sprite_names_free() {
  const std::uint32_t table = rd32(kSpriteNameTable);
  if (table != 0) game_call<GameFn::mem_free>(table, kSpriteModuleSourceText, kNameTableFreeLine);
  const std::uint32_t list = rd32(kSpriteNameList);
  if (list != 0) game_call<GameFn::release_resource>(list);
}

std::uint32_t sprite_file_name(std::uint32_t /*context*/, std::int32_t n, std::int32_t variant) {
  // The buffer spans 20 bytes up to the scene update's flag, so 19 characters leave room for the
  // NUL; anything longer would run into that flag.
  constexpr std::uint32_t kLongest = kSpriteNameBufferBytes - 1;
  const std::uint32_t table = rd32(kSpriteNameTable);
  // The negative test comes first because the cast would turn -1 into a huge unsigned number.
  if (table == 0 || n < 0 || static_cast<std::uint32_t>(n) >= rd32(kSpriteNameCount))
    return kNoSpriteName;
  std::string name = read_guest_text(rd32(table + 4 * static_cast<std::uint32_t>(n)), kLongest);
  // Without a blank, find answers npos, and the min turns that into the full length, so the name
  // stays whole.
  name.resize(std::min(name.find(kNameEnd), name.size()));
  if (name.empty()) return kNoSpriteName;
  if (variant >= 0 && static_cast<std::size_t>(variant) < kNameSuffixes.size())
    name += read_guest_text(kNameSuffixes[static_cast<std::size_t>(variant)], kLongest);
  if (name.size() > kLongest) name.resize(kLongest);
  write_guest_text(kSpriteNameBuffer, name);
  return kSpriteNameBuffer;
}
