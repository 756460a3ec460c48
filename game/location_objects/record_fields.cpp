/*
 * Moves data between resource items and the guest records built from them, following tables that
 * pair an offset in each. A builder first gets its record from `new_item_record`, then hands both
 * addresses to `copy_record_fields`; `copy_record_fields_back` runs such a table the other way.
 */
#include "game/location_objects/record_fields.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t allocate_record(GameFn caller, const RecordAllocation& allocation) {
  const std::uint32_t record = game_call<GameFn::mem_alloc>(
      allocation.bytes, allocation.kind, allocation.source_file, allocation.line);
  if (record == 0) fail_assertion(caller, kAssertionExitCode, allocation.no_memory);
  return record;
}

std::uint32_t new_item_record(GameFn builder, std::uint32_t item, std::uint32_t item_bytes,
                              const RecordAllocation& allocation) {
  require_resource_bytes(item, item_bytes, builder);
  return allocate_record(builder, allocation);
}

void copy_record_fields(std::uint32_t record, std::uint32_t item,
                        std::span<const RecordField> fields) {
  for (const RecordField& field : fields) {
    const std::uint32_t to = record + field.record;
    const std::uint32_t from = item + field.payload;
    switch (field.copy) {
      case FieldCopy::bytes:
        for (std::uint32_t i = 0; i < field.bytes; ++i) wr8(to + i, rd8(from + i));
        break;
      case FieldCopy::widened: {
        // A width other than 1 is read as 16 bits. A byte 0xFE becomes 0xFFFFFFFE here, and the
        // way back writes only its low byte, 0xFE again.
        const std::int32_t value = field.bytes == 1 ? rds8(from) : rds16(from);
        wr32(to, static_cast<std::uint32_t>(value));
        break;
      }
      case FieldCopy::text:
        copy_guest_text_bounded(to, from, field.bytes);
        break;
    }
  }
}

void copy_record_fields_back(std::uint32_t item, std::uint32_t record,
                             std::span<const RecordField> fields) {
  for (const RecordField& field : fields) {
    for (std::uint32_t i = 0; i < field.bytes; ++i)
      wr8(item + field.payload + i, rd8(record + field.record + i));
    // Needs a width of at least 1; a 16-byte field gets its NUL at offset 15.
    if (field.copy == FieldCopy::text) wr8(item + field.payload + field.bytes - 1u, 0);
  }
}
