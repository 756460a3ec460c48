// The library index of a run of the screen: loaded whole and checked,
// prepared (the hidden flag of every record decided, its offsets turned into
// pointers), its root and visible children put into the index slots, and
// released again.
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screens/entry_library.h"
#include "game/screens/library_record_check.h"
#include "game/records/library_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kScreenIndexName = 0x4F63B1;
constexpr std::uint32_t kLineTableMessage = 0x4F63D3;
constexpr std::uint32_t kLineTableExitCode = 6;
// Records are counted by a signed 16-bit counter.
constexpr std::int32_t kMostRecords = 32767;
// A fixed seed gives the same rolls on each run, so equal bits and an equal percentage hide the
// same records.
constexpr std::uint32_t kRandomSeed = 313;
constexpr std::int32_t kAllShown = 100;

[[noreturn]] void fail_index(std::uint32_t address) {
  fail_malformed_resource(GameFn::library_index_load, kScreenIndexName, address);
}

// Does no range check: i may run from 0 to the record count inclusive, the last entry being the
// end of the last record.
std::uint32_t offset_table_entry(std::uint32_t table, std::int32_t i) {
  return rd32(table + 4 * static_cast<std::uint32_t>(i));
}

// Whether `offset` starts one of the `count` records of the rising table.
bool starts_a_record(std::uint32_t table, std::int32_t count, std::uint32_t offset) {
  // Finds the first entry not below the offset. With offsets 0, 200, 500, searching 200 ends at
  // entry 1 and matches; searching 300 ends at entry 2, which holds 500, so the answer is false.
  // The closing end offset is outside the search and never counts as a start.
  std::int32_t low = 0, high = count;
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (offset_table_entry(table, middle) < offset)
      low = middle + 1;
    else
      high = middle;
  }
  return low < count && offset_table_entry(table, low) == offset;
}

// The index of `size` bytes at `index`: a count N of 1 to 32767, N + 1
// rising offsets whose records lie in the record area, the root at offset 0,
// every record whole, and every child offset the start of a record.
void check_index(std::uint32_t index, std::uint32_t size) {
  if (size < 4) fail_index(index);
  const std::int32_t count = rds32(index);
  if (count < 1 || count > kMostRecords) fail_index(index);
  // One count word plus N + 1 offsets: for 3 records the area begins at byte 20. The comparison
  // with the size must precede the subtraction below, which would otherwise wrap.
  const std::uint64_t area_offset = 8 + 4 * std::uint64_t{static_cast<std::uint32_t>(count)};
  if (area_offset > size) fail_index(index + size);
  const std::uint32_t table = index + 4;
  const std::uint32_t area = index + static_cast<std::uint32_t>(area_offset);
  const std::uint64_t area_bytes = size - area_offset;
  if (offset_table_entry(table, 0) != 0) fail_index(table);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t start = offset_table_entry(table, i),
                        end = offset_table_entry(table, i + 1);
    // The order test comes first because end - start is unsigned and would wrap. The minimum
    // length also keeps two records from sharing a start, which the binary search relies on.
    if (end < start || end - start < LibraryRecord::kHeaderBytes || end > area_bytes)
      fail_index(table + 4 * static_cast<std::uint32_t>(i + 1));
    if (!library_record_is_whole(area + start, start, end - start)) fail_index(area + start);
  }
  // A second pass, since a child may lie later in the table than its parent; the search needs the
  // whole table checked first.
  for (std::int32_t i = 0; i < count; ++i) {
    const LibraryRecord record(area + offset_table_entry(table, i));
    for (std::int32_t j = 0; j < record.child_count().get(); ++j)
      if (!starts_a_record(table, count, record.child(j).get()))
        fail_index(record.child(j).address());
  }
}

// Records past the 2048 bits of the set have no bit of their own.
bool hidden_bit(const LibraryState& state, std::int32_t i) {
  if (i >= LibraryState::kHiddenBitCount) return false;
  // Eight records to a byte, lowest bit first: record 10 is bit 2 of byte 1.
  return (rd8(state.hidden_bits() + static_cast<std::uint32_t>(i >> 3)) >> (i & 7) & 1) != 0;
}

// Whether record i is hidden in this run: its bit, else a roll against the
// status percentage (none at 100).
bool hidden_in_this_run(const LibraryState& state, std::int32_t i) {
  // A set bit returns before any roll is drawn, so setting or clearing one bit shifts the rolls
  // that later records receive.
  if (hidden_bit(state, i)) return true;
  const std::int32_t percentage = state.status_percentage().get();
  if (percentage == kAllShown) return false;
  // The roll lies in 0 to 99: at 30 percent, rolls 0 to 29 show the record and 30 to 99 hide it.
  const auto roll = static_cast<std::int32_t>(game_call<GameFn::rand>()) % 100;
  return roll >= percentage;
}

void add_to(const GuestField<std::uint32_t>& field, std::uint32_t base) {
  field.set(field.get() + base);
}

}  // namespace

void library_index_load(std::uint32_t address) {
  const LibraryState state(address);
  const GuestFrame size(4);
  const std::uint32_t index =
      load_required_resource(GameFn::library_index_load, kScreenIndexName, size.address());
  // The check does not return on failure, so the state only ever receives an index that passed it.
  check_index(index, rd32(size.address()));
  state.index().set(index);
  const std::uint32_t lines =
      game_call<GameFn::mem_alloc_3>(LibraryLine::kTableBytes, kNoSourceFile, kNoSourceLine);
  if (lines == 0)
    call_fatal_error(GameFn::library_index_load, kLineTableExitCode, kLineTableMessage);
  state.line_table().set(lines);
  const std::int32_t count = rds32(index);
  state.record_count().set(count);
  state.offset_table().set(index + 4);
  state.record_area().set(index + 4 * static_cast<std::uint32_t>(count) + 8);
}

// Each block is released only when its field is not 0, and the field is then cleared, so a
// repeated call does nothing. The offset table, record area and slots keep addresses into the
// released index and must not be followed until the next load.
void library_index_free(std::uint32_t address) {
  const LibraryState state(address);
  if (const std::uint32_t lines = state.line_table().get(); lines != 0) {
    game_call<GameFn::mem_release>(lines);
    state.line_table().set(0);
  }
  if (const std::uint32_t index = state.index().get(); index != 0) {
    game_call<GameFn::release_resource>(index);
    state.index().set(0);
  }
}

// Must run exactly once after each load: it adds the area's address to offsets in place, and a
// second run would add it again. The offset table itself is left as offsets.
void library_index_prepare(std::uint32_t address) {
  const LibraryState state(address);
  game_call<GameFn::srand>(kRandomSeed);
  const std::uint32_t area = state.record_area().get();
  const std::uint32_t table = state.offset_table().get();
  for (std::int32_t i = 0; i < state.record_count().get(); ++i) {
    const LibraryRecord record(area + offset_table_entry(table, i));
    const std::uint8_t flags = record.flags().get();
    // The flag is written both ways, so whatever the resource held in that bit is overridden.
    record.flags().set(hidden_in_this_run(state, i)
                           ? static_cast<std::uint8_t>(flags | LibraryRecord::kHidden)
                           : static_cast<std::uint8_t>(flags & ~LibraryRecord::kHidden));
    // A 0 here means the field is absent and has to stay 0. Child offsets get no such test, as
    // their 0 is the root's valid offset.
    for (const std::uint32_t offset : LibraryRecord::kPointerFields)
      if (rd32(record.address() + offset) != 0)
        add_to(GuestField<std::uint32_t>(record.address() + offset), area);
    for (std::int32_t j = 0; j < record.child_count().get(); ++j) add_to(record.child(j), area);
  }
}

// Needs a prepared index, because it follows the root's children as addresses and reads their
// hidden flags. The last two arguments are ignored.
void library_slots_reset(std::uint32_t address, std::uint32_t, std::uint32_t) {
  const LibraryState state(address);
  state.selected_slot().set(0);
  state.list_scroll().set(0);
  state.largest_list_scroll().set(0);
  // The load check made sure that the first record starts at offset 0, so the area's address is
  // the root's.
  const LibraryRecord root(state.record_area().get());
  const LibrarySlot first = state.slot(0);
  first.record().set(root.address());
  first.folder().set(1);
  first.used().set(1);
  first.child().set(0);
  for (std::uint32_t k = 1; k < LibraryState::kSlotCount; ++k) {
    const LibrarySlot slot = state.slot(k);
    slot.record().set(0);
    slot.folder().set(0);
    slot.used().set(0);
    slot.child().set(0);
  }
  std::uint32_t k = 1;
  // i walks the children while k advances only for visible ones, so used slots stay contiguous: if
  // the first of three children is hidden, the others take slots 1 and 2. Visible children beyond
  // the last slot are left out.
  for (std::int32_t i = 0; i < root.child_count().get() && k < LibraryState::kSlotCount; ++i) {
    const LibraryRecord child(root.child(i).get());
    if ((child.flags().get() & LibraryRecord::kHidden) != 0) continue;
    const LibrarySlot slot = state.slot(k++);
    slot.record().set(child.address());
    slot.folder().set(child.folder_flag().get());
    slot.used().set(1);
    slot.child().set(1);
  }
  if (const std::uint32_t root_control = kLibraryRootControl.get(); root_control != 0)
    UiControl(root_control).add_flags(kControlRedraw);
}

// Works before and after preparation, since table entries remain offsets. n is not checked and
// must be below the record count.
std::uint32_t library_record_at(std::uint32_t address, std::int32_t n) {
  const LibraryState state(address);
  return state.record_area().get() + offset_table_entry(state.offset_table().get(), n);
}
