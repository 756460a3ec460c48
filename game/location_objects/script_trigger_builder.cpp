#include "game/location_objects/script_trigger_builder.h"

#include "game/location_objects/record_fields.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPayloadBytes = 118;
constexpr AssertionFailure kTriggerNoMemory{0x4FE469, 0x4FE45A, 0x4FE482, 0x4FE46D, 552, 0x4FE4A6};
constexpr RecordAllocation kTriggerAllocation{kScriptTriggerBytes, 0x4FE455, 0x4FE440, 551,
                                             kTriggerNoMemory};

// The record comes zeroed, so its byte +207, which the evaluator sets once it
// has handled the use counter, starts as 0.
//
// The head bytes, the tool and actor tests, the world values, the point, the
// radius, the use counter and its mode. The payload's 32-bit value at +2,
// which instructions keep, is not taken: +0 to +7 stay 0.
constexpr RecordField kTriggerFields[] = {
    {kTriggerKey, 6, 1},
    {9, 7, 1},
    {10, 8, 1},
    {12, 10, 1},
    {14, 11, 2},
    {16, 13, 2},
    {kTriggerOtherObject, 15, 4},
    {kTriggerActingObject, 19, 4},
    {kTriggerOtherX, 99, 2, kWidened},
    {kTriggerOtherY, 101, 2, kWidened},
    {kTriggerOtherDepth, 103, 2, kWidened},
    {kTriggerPointX, 105, 2, kWidened},
    {kTriggerPointY, 107, 2, kWidened},
    {196, 109, 2, kWidened},
    {kTriggerRadius, 111, 2},
    {kTriggerUses, 115, 2},
    {kTriggerCounterMode, 117, 1},
};

// The skill number: 0 in the payload means no test, stored as -1.
constexpr std::uint32_t kSkillPayload = 113;
constexpr std::uint16_t kNoTest = 0xFFFF;

// Four condition slots of 36 record bytes from 19 payload bytes each.
constexpr std::uint32_t kFirstSlotPayload = 23;
constexpr std::uint32_t kSlotPayloadBytes = 19;
constexpr RecordField kSlotFields[] = {
    {kSlotObject, 0, 4},
    {kSlotX, 4, 2, kWidened},
    {kSlotY, 6, 2, kWidened},
    {12, 8, 2, kWidened},
    {kSlotPlaceX, 10, 2, kWidened},
    {kSlotPlaceY, 12, 2, kWidened},
    {kSlotPlace36, 14, 2, kWidened},
    {kSlotScene, 16, 1},
    {kSlotPresence, 17, 1},
};
// The required state byte: 255 in the payload means no test, stored as -1.
constexpr std::uint32_t kSlotStatePayload = 18;
constexpr std::uint8_t kNoStateTest = 0xFF;

}  // namespace

std::uint32_t script_trigger_create(std::uint32_t payload) {
  const std::uint32_t record =
      new_item_record(GameFn::script_trigger_create, payload, kPayloadBytes, kTriggerAllocation);
  copy_record_fields(record, payload, kTriggerFields);
  for (std::uint32_t slot = 0; slot < kTriggerSlotCount; ++slot) {
    const std::uint32_t to = record + kTriggerSlots + slot * kTriggerSlotBytes;
    const std::uint32_t from = payload + kFirstSlotPayload + slot * kSlotPayloadBytes;
    copy_record_fields(to, from, kSlotFields);
    const std::uint8_t state = rd8(from + kSlotStatePayload);
    wr32(to + kSlotState, state == kNoStateTest ? 0xFFFFFFFFu : std::uint32_t{state});
  }
  const std::uint16_t skill = rd16(payload + kSkillPayload);
  wr16(record + kTriggerSkill, skill == 0 ? kNoTest : skill);
  return record;
}
