/*
 * Gets memory for script records and fills them from compiled payloads. A builder first calls
 * `new_script_record`, then hands the record and the same payload to `copy_record_fields`, whose
 * table should name only payload bytes within the length checked before.
 */
#include "game/world/script_record_fields.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/world/token_reader.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t allocate_script_record(GameFn caller, const ScriptRecordAllocation& allocation) {
  const std::uint32_t record = game_call<GameFn::mem_alloc>(
      allocation.bytes, allocation.kind, allocation.source_file, allocation.line);
  if (record == 0) fail_assertion(caller, kAssertionExitCode, allocation.no_memory);
  return record;
}

std::uint32_t new_script_record(GameFn builder, std::uint32_t payload, std::uint32_t payload_bytes,
                                const ScriptRecordAllocation& allocation) {
  // Checked before the allocation, so a payload that runs past its resource leaves no record
  // behind.
  require_resource_bytes(payload, payload_bytes, builder);
  return allocate_script_record(builder, allocation);
}

void copy_record_fields(std::uint32_t record, std::uint32_t payload,
                        std::span<const RecordField> fields) {
  for (const RecordField& field : fields) {
    const std::uint32_t to = record + field.record;
    const std::uint32_t from = payload + field.payload;
    switch (field.copy) {
      case FieldCopy::bytes:
        for (std::uint32_t i = 0; i < field.bytes; ++i) wr8(to + i, rd8(from + i));
        break;
      case FieldCopy::widened:
        // Reads two bytes and writes four whatever `bytes` says: 0xFFFE (-2) becomes 0xFFFFFFFE,
        // so the record needs a full word there.
        wr32(to, static_cast<std::uint32_t>(std::int32_t{rds16(from)}));
        break;
      case FieldCopy::text:
        copy_guest_text_bounded(to, from, field.bytes);
        break;
    }
  }
}
