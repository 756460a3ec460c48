// What the builders of records from resource items share: a record allocated
// for an item, and the copy of item fields into it by a table.
#pragma once

#include <cstdint>
#include <span>

#include "game/registry/registry.h"
#include "game/shell/assertion_end.h"

// The game's assertions in the object world end with this exit code.
inline constexpr std::uint32_t kAssertionExitCode = 0;

// The allocation of one kind of record: its size, the kind text, source-file
// text and line handed to `mem_alloc`, and how the builder ends when there
// is no memory.
struct RecordAllocation {
  std::uint32_t bytes;
  std::uint32_t kind;
  std::uint32_t source_file;
  std::uint32_t line;
  AssertionFailure no_memory;
};

// A new zeroed record; the game ends in the allocation's assertion when
// there is no memory.
std::uint32_t allocate_record(GameFn caller, const RecordAllocation& allocation);

// A new zeroed record for the item at `item`, of which the builder reads the
// first `item_bytes` bytes; those must lie inside the resource being read.
std::uint32_t new_item_record(GameFn builder, std::uint32_t item, std::uint32_t item_bytes,
                              const RecordAllocation& allocation);

enum class FieldCopy : std::uint8_t {
  bytes,    // `bytes` bytes as they stand
  widened,  // a signed value of `bytes` bytes (1 or 2) stored sign-extended in 32 bits
  text,     // a NUL-terminated text into a field of `bytes` bytes, cut to fit
};

// Short for the field tables of the builders.
inline constexpr FieldCopy kWidened = FieldCopy::widened;
inline constexpr FieldCopy kText = FieldCopy::text;

struct RecordField {
  std::uint16_t record;   // offset in the record
  std::uint16_t payload;  // offset in the item
  std::uint16_t bytes;    // width in the item (the text field's size in the record)
  FieldCopy copy = FieldCopy::bytes;
};

void copy_record_fields(std::uint32_t record, std::uint32_t item,
                        std::span<const RecordField> fields);

// The way back, for records that keep fields of another record: each field
// returns to its place in `item` in the width it has there (a widened value
// gives its low bytes). A text field comes back as its whole field and is
// terminated at the field's end, whatever the record held.
void copy_record_fields_back(std::uint32_t item, std::uint32_t record,
                             std::span<const RecordField> fields);
