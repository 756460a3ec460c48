#include "game/location_objects/object_dialogue.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The conversation's name is the mark, then the entry's text, in a buffer
// of this size.
constexpr std::uint32_t kEntryConversationNameBytes = 256;
constexpr char kEntryNameMark = '|';

// The general reply is asked of the response table for this kind, with no
// target flags, and runs without values.
constexpr std::uint32_t kReplyKind = 2;
constexpr std::int32_t kNoDialogueValue = -1;

// The first entry of `object`'s list that lists `actor_code` among its key
// bytes and has a text, or 0.
std::uint32_t answering_entry(std::uint32_t actor_code, std::uint32_t object) {
  for (std::uint32_t node = rd32(object + kObjectDialogues); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t entry = rd32(node + kListNodeData);
    for (std::uint32_t key = 0; key < kDialogueKeyBytes; ++key) {
      if (rd8(entry + kDialogueKeys + key) == actor_code && rd8(entry + kDialogueConversation) != 0)
        return entry;
      rt_poll_if_requested();
    }
    rt_poll_if_requested();
  }
  return 0;
}

}  // namespace

std::uint32_t object_start_dialogue(std::uint32_t actor_code, std::uint32_t object) {
  // An object that is not given has no entries.
  const std::uint32_t entry = object == 0 ? 0 : answering_entry(actor_code, object);
  if (entry != 0) {
    const GuestFrame name(kEntryConversationNameBytes);
    wr8(name.address(), static_cast<std::uint8_t>(kEntryNameMark));
    copy_guest_text_bounded(name.address() + 1, entry + kDialogueConversation,
                            kEntryConversationNameBytes - 1);
    return game_call<GameFn::dialogue_run>(current_location_number(), 0u, actor_code,
                                           name.address(), rds32(entry + kDialogueSecondValue),
                                           std::int32_t{rds16(entry + kDialogueThirdValue)},
                                           rds32(entry + kDialogueFirstValue));
  }
  const std::uint32_t reply = game_call<GameFn::dialogue_find_response>(kReplyKind, actor_code, 0u);
  wr32(kDialogueReplyFlag, 0);
  const std::uint32_t result =
      game_call<GameFn::dialogue_run>(current_location_number(), 0u, actor_code, reply,
                                      kNoDialogueValue, kNoDialogueValue, kNoDialogueValue);
  wr32(kDialogueReplyFlag, 1);
  return result;
}
