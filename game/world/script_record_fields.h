// What the builders of script records share: a record allocated for a
// payload, and the copy of payload fields into it by a table.
#pragma once

#include <cstdint>
#include <span>

#include "game/binding/registry.h"
#include "game/shell/assertion_end.h"

// The game's assertions in the script records end with this exit code.
inline constexpr std::uint32_t kAssertionExitCode = 0;

// The allocation of one kind of record: its size, the kind text, source-file
// text and line handed to `mem_alloc`, and how the builder ends when there
// is no memory.
struct ScriptRecordAllocation {
  std::uint32_t bytes;
  std::uint32_t kind;
  std::uint32_t source_file;
  std::uint32_t line;
  AssertionFailure no_memory;
};

// A new zeroed record; the game ends in the allocation's assertion when
// there is no memory.
std::uint32_t allocate_script_record(GameFn caller, const ScriptRecordAllocation& allocation);

// A new zeroed record for the payload at `payload`, of which the builder
// reads the first `payload_bytes` bytes; those must lie inside the resource
// being read.
std::uint32_t new_script_record(GameFn builder, std::uint32_t payload, std::uint32_t payload_bytes,
                                const ScriptRecordAllocation& allocation);

enum class FieldCopy : std::uint8_t {
  bytes,    // `bytes` bytes as they stand
  widened,  // a signed 16-bit value stored sign-extended in 32 bits
  text,     // a NUL-terminated text into a field of `bytes` bytes, cut to fit
};

struct RecordField {
  std::uint16_t record;   // offset in the record
  std::uint16_t payload;  // offset in the payload
  std::uint16_t bytes;    // width in the payload (the text field's size)
  FieldCopy copy = FieldCopy::bytes;
};

void copy_record_fields(std::uint32_t record, std::uint32_t payload,
                        std::span<const RecordField> fields);
