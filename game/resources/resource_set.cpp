/*
 * Keeps the resource set: an array of fixed-size entries, found by name through hash buckets whose
 * chains run through the entries. New entries go to the end of the array and of their chain, while
 * a loose file whose name is already present rewrites that entry. Buckets and next fields hold
 * absolute guest addresses, so growing the array has to shift them, and an entry's address is good
 * only until the next growth.
 */
#include "game/resources/resource_set.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/resource_layout.h"
#include "game/shell/fatal_end.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kHashMask = 0xFFF;
constexpr std::uint32_t kLongestLoggedName = 255;
constexpr std::uint32_t kGrowthPercent = 120;
constexpr std::uint32_t kNullNameMessage = 0x4F1514;
constexpr std::uint32_t kNullNameExitCode = 1;

// Gives the address of the bucket's head word, not its content, so that resource_add_entry can
// write through it. Heads are 4-byte words from the set's first byte: hash 5 lies at set + 20.
std::uint32_t bucket_of(std::uint32_t set, std::uint32_t name) {
  return set + 4 * game_call<GameFn::resource_name_hash>(name);
}

// Moves the entries into an array of the new capacity; the chains that point
// into the old array move with them.
void grow_entry_array(std::uint32_t set) {
  const std::uint32_t capacity = rd32(set + kSetCapacity);
  const std::uint32_t old_array = rd32(set + kSetEntries);
  const std::uint64_t grown = std::uint64_t{capacity} * kGrowthPercent / 100;
  // Grows by a fifth but by at least one entry: 100 becomes 120, while 4 * 120 / 100 is still 4
  // and so becomes 5.
  const std::uint64_t new_capacity =
      capacity == 0 ? 1 : std::max<std::uint64_t>(grown, capacity + 1ull);
  // Computed in 64 bits so that an array too large for a 32-bit size counts as a failed allocation
  // instead of wrapping to a small one.
  const std::uint64_t bytes = new_capacity * kEntrySize;
  const std::uint32_t new_array =
      bytes > UINT32_MAX
          ? 0
          : game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(bytes), 0u, 0u);
  if (new_array == 0) fail_out_of_memory(GameFn::resource_add_entry, bytes);

  if (capacity != 0) {
    game_call<GameFn::memcpy>(new_array, old_array, capacity * kEntrySize);
    // Unsigned wrap-around also covers a new array below the old one: from 0x5000 to 0x3000 the
    // shift is 0xFFFFE000, and 0x5040 plus the shift is 0x3040.
    const std::uint32_t shift = new_array - old_array;
    for (std::uint32_t i = 0; i < capacity; ++i) {
      const std::uint32_t next = new_array + i * kEntrySize + kEntryNext;
      // A 0 ends the chain and must stay 0; shifted, it would look like an entry.
      if (rd32(next) != 0) wr32(next, rd32(next) + shift);
    }
    for (std::uint32_t bucket = 0; bucket < kResourceBuckets; ++bucket) {
      const std::uint32_t head = set + 4 * bucket;
      if (rd32(head) != 0) wr32(head, rd32(head) + shift);
    }
    game_call<GameFn::mem_release>(old_array);
  }
  wr32(set + kSetEntries, new_array);
  wr32(set + kSetCapacity, static_cast<std::uint32_t>(new_capacity));
}

}  // namespace

std::uint32_t resource_name_hash(std::uint32_t name) {
  std::uint32_t hash = 0;
  for (std::uint32_t i = 0; rd8(name + i) != 0; ++i) {
    const std::int32_t c = rds8(name + i);
    // Weighting by position tells reordered names apart: AB gives 65 + 2 * 66 = 197, BA gives 196.
    // Upper-casing goes with the stricmp in resource_find_entry; without it, a name in another
    // case would be sought in the wrong chain.
    hash += game_call<GameFn::toupper>(c) * (i + 1);
  }
  return hash & kHashMask;
}

std::uint32_t resource_find_entry(std::uint32_t set, std::uint32_t name) {
  // Chains grow at their end, so of two entries with the same name the one added first is found.
  for (std::uint32_t entry = rd32(bucket_of(set, name)); entry != 0;
       entry = rd32(entry + kEntryNext)) {
    if (game_call<GameFn::stricmp>(entry + kEntryName, name) == 0) return entry;
  }
  return 0;
}

// A name is kept only whole: one of more characters than an entry holds, or
// whose text ends before its length (a zero inside it), could
// never be found by the name it stands for, so it is left out with a log
// line. The bucket comes from the stored name, the same characters that a
// lookup compares.
void resource_add_entry(std::uint32_t set, std::uint32_t name, std::uint32_t method,
                        std::uint32_t size, std::uint32_t packed_size, std::int32_t data_offset,
                        std::uint32_t name_length) {
  const std::string text = read_guest_text(name, std::min(name_length, kLongestEntryName));
  if (name_length > kLongestEntryName || text.size() != name_length) {
    rt_log_printf("resources: %s (%u characters) not registered: an entry keeps whole names "
                  "of up to %u characters\n",
                  read_guest_text(name, kLongestLoggedName).c_str(), name_length,
                  kLongestEntryName);
    return;
  }
  const std::uint32_t count = rd32(set + kSetCount);
  // Has to happen before the entry's address is worked out, since growing moves the array.
  if (count >= rd32(set + kSetCapacity)) grow_entry_array(set);

  const std::uint32_t entry = rd32(set + kSetEntries) + count * kEntrySize;
  write_guest_text(entry + kEntryName, text);
  wr16(entry + kEntryMethod, static_cast<std::uint16_t>(method));
  wr32(entry + kEntryDataOffset, static_cast<std::uint32_t>(data_offset));
  wr32(entry + kEntrySizeField, size);
  wr32(entry + kEntryPackedSize, packed_size);
  // Cleared before linking, because walks along the chain stop only at 0.
  wr32(entry + kEntryNext, 0);

  // Walks addresses of link words, starting with the bucket's head, so the final write is the same
  // for an empty chain and a longer one.
  std::uint32_t link = bucket_of(set, entry + kEntryName);
  while (rd32(link) != 0) link = rd32(link) + kEntryNext;
  wr32(link, entry);
  wr32(set + kSetCount, count + 1);
}

void resource_register_loose_file(std::uint32_t set, std::uint32_t name_record,
                                  std::uint32_t size) {
  // Code 0x41 is stored as -65; the sign is what marks the entry as a loose file when it is
  // loaded.
  const std::int32_t data_offset = -static_cast<std::int32_t>(rd8(name_record + kNameRecordCode));
  const std::uint32_t entry = game_call<GameFn::resource_find_entry>(set, name_record);
  if (entry == 0) {
    // Bounded by the code's place in the record, so that the code byte is not counted as part of a
    // name that fills its field.
    const std::uint32_t length = guest_text_length(name_record, kNameRecordCode);
    game_call<GameFn::resource_add_entry>(set, name_record, 0u, size, size, data_offset, length);
    return;
  }
  // Rewritten in place, the entry keeps its name and chain link, so lookups now lead to the loose
  // file. Its two sizes are equal because nothing is packed.
  wr16(entry + kEntryMethod, 0);
  wr32(entry + kEntryDataOffset, static_cast<std::uint32_t>(data_offset));
  wr32(entry + kEntrySizeField, size);
  wr32(entry + kEntryPackedSize, size);
}

void copy_resource_directory(std::uint32_t set, std::uint32_t path) {
  std::string directory = read_guest_text(path, kSetDirectorySize - 1);
  // C:\GAME becomes C:\GAME\, but an empty text stays empty, and one that already fills the field
  // gets no backslash, as the last byte is needed for the closing zero.
  if (!directory.empty() && directory.back() != '\\' && directory.size() < kSetDirectorySize - 1)
    directory += '\\';
  write_guest_text(set + kSetDirectory, directory);
}

void set_resource_directory(std::uint32_t path) {
  game_call<GameFn::copy_resource_directory>(kResourceSet, path);
}

std::uint8_t resource_exists(std::uint32_t name) {
  if (name == 0) {
    call_fatal_error(GameFn::resource_exists, kNullNameExitCode, kNullNameMessage);
  }
  return game_call<GameFn::resource_find_entry>(kResourceSet, name) != 0 ? 1 : 0;
}
