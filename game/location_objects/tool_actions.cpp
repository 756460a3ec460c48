// The use body of the object actions: the built-in effects of the tool
// objects on characters, and the plain use through the objects' scripts.
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/script_result.h"
#include "game/shell/guest_format.h"
#include "game/location_objects/action_steps.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: the use body's opening line, a tool that
// does not resolve, and the counter tool's change with the request's dump.
constexpr std::uint32_t kUseBodyLine = 0x500893;
constexpr std::uint32_t kUnknownToolLine = 0x50094A;
constexpr std::uint32_t kCounterChangeLine = 0x50089E;
constexpr RequestDumpLines kCounterDumpLines = {0x5008BB, 0x5008C8, 0x5008D3, 0x5008DD, 0x5008E5};

// A tool object has an effect only while it is carried.
constexpr std::uint32_t kToolCarried = 0x40;

// The conversation name that a tool gives a character, composed in a buffer
// of its own: a text of the game's data, or a format of the game's data with
// the character's id plus an offset.
constexpr std::uint32_t kToolNameBytes = 40;
struct ToolName {
  std::uint32_t text_or_format;
  bool formatted;
  std::int32_t id_offset;
};
// By variant 1 to 4 (see `name_variant`), for the greeting tool and the name
// tool.
constexpr ToolName kGreetingNames[] = {
    {0x5008F3, false, 0}, {0x500906, false, 0}, {0x50092D, true, 15}, {0x500919, true, 15}};
constexpr ToolName kNamingNames[] = {
    {0x5008FC, true, 6}, {0x50090F, true, 15}, {0x500937, true, 33}, {0x500923, true, 24}};
// The name tool used by a character on itself.
constexpr std::uint32_t kOwnNameText = 0x500941;

// The greeting tool puts the counter of a character in variant 3 or 4 above
// its threshold by these steps when this actor uses it.
constexpr std::int32_t kGreetingActor = 5;
constexpr std::int8_t kGreetingStepVariant3 = 2;
constexpr std::int8_t kGreetingStepVariant4 = 4;

// The value of the companion's threshold byte that means "no threshold".
constexpr std::int8_t kNoCompanionStage = -1;

std::int8_t companion_byte(std::uint32_t companion, std::uint32_t offset) {
  return rds8(companion + offset);
}

bool carried(std::uint32_t tool) {
  return tool != 0 && (rd32(tool + kObjectFlags) & kToolCarried) != 0;
}

// 0 to 3 for variants 1 to 4: the counter at its start value, at or above
// its threshold, below zero, otherwise.
std::size_t name_variant(std::uint32_t companion) {
  const std::int8_t counter = companion_byte(companion, kCompanionCounter);
  if (counter == companion_byte(companion, kCompanionCounterStart)) return 0;
  if (counter >= companion_byte(companion, kCompanionThreshold)) return 1;
  if (rds32(companion + kCompanionSavedValue) < 0) return 2;
  return 3;
}

void compose_name(std::uint32_t buffer, const ToolName& name, std::int32_t id) {
  if (name.formatted)
    format_guest_words_into(buffer, kToolNameBytes, name.text_or_format, id + name.id_offset);
  else
    copy_guest_text_bounded(buffer, name.text_or_format, kToolNameBytes);
}

std::uint32_t scripts(ActionRequest request, std::uint32_t list) {
  return game_call<GameFn::object_run_scripts>(request.address(), list);
}

// The scripts of the kind, then, when the tool is another object and the
// scripts did not name it, that object's scripts with the pair reversed.
std::uint32_t plain_use(ActionRequest request) {
  const std::uint32_t object = request.object().get();
  if (object == 0 || !location_filter_passes(object)) return 0;
  std::uint32_t result = run_scripts_of_kind(request, object);
  const std::int32_t tool = request.tool().get();
  const std::int32_t id = rds32(object + kObjectId);
  if ((result & kScriptOtherMatched) != 0 || tool == -1 || tool == id) return result;
  const std::uint32_t other = game_call<GameFn::object_resolve>(tool);
  if (other == 0) {
    game_call<GameFn::debug_printf>(kUnknownToolLine, tool);
    return result;
  }
  request.object().set(other);
  request.tool().set(id);
  if (!location_filter_passes(other)) return result;
  return result | run_scripts_of_kind(request, other);
}

// The name and greeting tools on a character: a conversation by the state of
// its counter; the greeting may move the counter past its threshold.
std::uint32_t tool_on_character(ActionRequest request, std::uint32_t character) {
  const std::uint32_t companion = rd32(character + kObjectCompanion);
  if (companion == 0) return 0;
  const std::int32_t tool = request.tool().get();
  const std::int32_t actor = request.actor().get();
  const std::int32_t id = rds32(character + kObjectId);
  const std::size_t variant = name_variant(companion);

  const GuestFrame name(kToolNameBytes);
  compose_name(name.address(), (tool == kGreetingTool ? kGreetingNames : kNamingNames)[variant],
               id);
  if (tool == kGreetingTool && variant >= 2) {
    const std::int8_t step = actor != kGreetingActor ? 0
                             : variant == 2          ? kGreetingStepVariant3
                                                     : kGreetingStepVariant4;
    const auto counter =
        static_cast<std::int8_t>(companion_byte(companion, kCompanionThreshold) + step);
    wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(counter));
    if (counter > companion_byte(companion, kCompanionThreshold))
      game_call<GameFn::object_activate>(character, 1);
    game_call<GameFn::object_ext4_get>(character);
  }
  if (actor == id && tool == kNameTool)
    copy_guest_text_bounded(name.address(), kOwnNameText, kToolNameBytes);
  if (rd8(name.address()) != 0)
    game_call<GameFn::dialogue_run>(id >> 16, character, actor, name.address(), -1, -1, -1);
  return kScriptPassed;
}

std::uint32_t name_tools(ActionRequest request) {
  if (!carried(game_call<GameFn::object_resolve>(request.tool().get()))) return 0;
  const std::uint32_t object = request.object().get();
  if (object == 0 || rds32(object + kObjectId) >= kCharacterCount ||
      request.tool().get() == kSoundTool)
    return plain_use(request);
  return tool_on_character(request, object);
}

// The companion's scripts after the counter tool changed its counter.
std::uint32_t after_counter_change(ActionRequest request, std::uint32_t companion,
                                   std::int32_t level, std::uint32_t result) {
  if (companion_byte(companion, kCompanionByte14) <= level &&
      companion_byte(companion, kCompanionByte12) == kNoCompanionStage &&
      rd32(companion + kCompanionSecondScripts) != 0)
    result = scripts(request, rd32(companion + kCompanionSecondScripts));
  if (rds32(companion + kCompanionSavedValue) < 0) {
    if (rd32(companion + kCompanionZeroScripts) != 0)
      result = scripts(request, rd32(companion + kCompanionZeroScripts));
  } else if (companion_byte(companion, kCompanionCounter) <=
                 companion_byte(companion, kCompanionThreshold) &&
             rd8(companion + kCompanionThresholdDone) == 0) {
    if (rd32(companion + kCompanionThresholdScripts) != 0)
      result = scripts(request, rd32(companion + kCompanionThresholdScripts));
    wr8(companion + kCompanionThresholdDone, 1);
    stamp_companion_crossing(companion, game_clock());
  }
  return result;
}

// The counter tool: an actor whose counter lies above its threshold spends
// some of it on an object with a counter of its own, by the location's level.
std::uint32_t counter_tool(ActionRequest request) {
  const std::uint32_t actor = game_call<GameFn::object_resolve>(request.actor().get());
  if (!carried(game_call<GameFn::object_resolve>(request.tool().get()))) return 0;
  const std::uint32_t object = request.object().get();
  if (object == 0 || rd32(object + kObjectCompanion) == 0 ||
      rds32(object + kObjectId) <= kCharacterCount)
    return kActionToolRefused;
  // An actor without a counter of its own has nothing to spend.
  const std::uint32_t actor_companion = actor == 0 ? 0 : rd32(actor + kObjectCompanion);
  if (actor_companion == 0) return 0;
  const std::int8_t actor_counter = companion_byte(actor_companion, kCompanionCounter);
  if (actor_counter <= 0 || actor_counter <= companion_byte(actor_companion, kCompanionThreshold))
    return kActionToolRefused;

  std::uint32_t result = run_scripts_of_kind(request, object);
  if ((result & (kScriptStopped | kActionNotThere)) != 0) return result;
  game_call<GameFn::object_animate_blocking>(actor, object);

  const std::uint32_t companion = rd32(object + kObjectCompanion);
  const std::int32_t level = rds32(current_location() + kLocationLevel);
  const std::int8_t stage = companion_byte(companion, kCompanionByte12);
  if (stage != kNoCompanionStage && stage >= level &&
      rd32(companion + kCompanionSecondScripts) != 0)
    result = scripts(request, rd32(companion + kCompanionSecondScripts));
  if (companion_byte(companion, kCompanionByte13) <= level) {
    wr32(companion + kCompanionFlags, kCompanionCounterStepped);
    const auto spent = static_cast<std::uint8_t>(rd8(current_location() + kLocationLevel) -
                                                 rd8(companion + kCompanionByte13) + 1);
    wr8(companion + kCompanionCounter,
        static_cast<std::uint8_t>(rd8(companion + kCompanionCounter) - spent));
    game_call<GameFn::debug_printf>(kCounterChangeLine, rds32(object + kObjectId),
                                    std::int32_t{companion_byte(companion, kCompanionCounter)});
    print_request(request, kCounterDumpLines);
    result = after_counter_change(request, companion, level, result);
  }
  game_call<GameFn::object_ext4_get>(object);
  return (result & ~kActionToolCleared) | kScriptPassed;
}

}  // namespace

std::uint32_t object_action_use(std::uint32_t request_address, std::uint32_t) {
  const ActionRequest request(request_address);
  print_body_line(kUseBodyLine, request);
  switch (request.tool().get()) {
    case kCounterTool:
      return counter_tool(request);
    case kNameTool:
    case kSoundTool:
    case kGreetingTool:
      return name_tools(request);
    default:
      return plain_use(request);
  }
}
