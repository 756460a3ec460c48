#include "game/location_objects/object_header.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr RecordAllocation kAllocation{kObjectRecordBytes,
                                       0x4FEAD2,
                                       0x4FEABD,
                                       1004,
                                       {0x4FEAE8, 0x4FEAD9, 0x4FEB01, 0x4FEAEC, 1005, 0x4FEB25}};

// Record fields by their item offsets. The names are cut to their record
// fields: at most 19 characters of the 24-byte name field, 99 of the
// conversation name's 100.
constexpr RecordField kFields[] = {
    {kObjectId, 0, 4},
    {kObjectScene, 4, 1},
    {kObjectWidth, 6, 2},
    {kObjectHeight, 8, 2},
    {kObjectX, 10, 2, kWidened},
    {kObjectY, 12, 2, kWidened},
    {kObjectDepth, 14, 2, kWidened},
    {kObjectPlaceX, 16, 2, kWidened},
    {kObjectPlaceY, 18, 2, kWidened},
    {kObjectPlace36, 20, 2, kWidened},
    {kObjectLayer, 22, 2},
    {kObjectSequence, 24, 2},
    {kObjectSpriteNumber, 26, 2},
    {kObjectWalkArea, 28, 4},
    {kObjectFlags, 32, 1, kWidened},
    {kObjectState, 33, 1},
    {kObjectByte200, 37, 1},
    {kObjectKind, 38, 1},
    {kObjectName, 40, kObjectNameBytes, kText},
    {kObjectProxy, 64, 4},
    {kObjectSkill, 84, 2},
    {kObjectPeriod, 86, 2},
    {kObjectConversation, 88, kObjectConversationBytes, kText},
    {kObjectValue40, 188, 2, kWidened},
    {kObjectValue44, 190, 2, kWidened},
    {kObjectTalkFirst, 196, 4},
    {kObjectTalkSecond, 200, 4},
    {kObjectTalkThird, 204, 2},
    {kObjectByte49, 206, 1},
    {kObjectByte50, 207, 1},
    {kObjectByte192, 208, 1},
    {kObjectByte193, 209, 1},
};

// A box size of 1 in the header means none.
constexpr std::uint32_t kBoxSizes[] = {kObjectWidth, kObjectHeight};
constexpr std::uint16_t kHeaderNoBox = 1;
constexpr std::uint16_t kNoBox = 0xFFFF;

// The conversation name is cut when this character is '-': behind the
// second '-' before it, with the blanks in front of that.
constexpr std::int32_t kCutMark = 98;

void cut_conversation_name(std::uint32_t name) {
  const auto at = [name](std::int32_t index) {
    return rd8(name + static_cast<std::uint32_t>(index));
  };
  if (at(kCutMark) != '-') return;
  std::int32_t position = kCutMark - 1;
  for (int dash = 0; dash < 2; ++dash) {
    while (position >= 0 && at(position) != '-') --position;
    // No further '-' within the field: the name stays whole.
    if (position < 0) return;
    --position;
  }
  // The second '-' at the field's start leaves nothing in front of it.
  if (position < 0) return;
  while (position > 0 && at(position) == ' ') --position;
  wr8(name + static_cast<std::uint32_t>(position), 0);
}

}  // namespace

std::uint32_t object_record_from_header(std::uint32_t item) {
  const std::uint32_t record =
      new_item_record(GameFn::object_record_from_header, item, kHeaderItemBytes, kAllocation);
  copy_record_fields(record, item, kFields);
  for (const std::uint32_t box : kBoxSizes)
    if (rd16(record + box) == kHeaderNoBox) wr16(record + box, kNoBox);
  cut_conversation_name(record + kObjectConversation);
  wr32(record + kObjectTag, kObjectTagValue);
  wr32(record + kObjectTime, rd32(kGameClock));
  return record;
}
