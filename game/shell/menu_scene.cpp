// The conversation that leads into the game menu, and the runner of game
// mode 254.
#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/closing_text.h"
#include "game/shell/game_menu.h"
#include "game/shell/main_loop.h"
#include "game/shell/message_end.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The conversation window's position (x in the low half, y in the high
// half), and where it stands in the menu scene: x 50, y 455.
constexpr std::uint32_t kConversationWindowPos = 0x502F18;
constexpr std::uint32_t kMenuSceneWindowPos = 0x01C70032;

// The object whose conversation leads into the menu, its flag that the lead
// sets, and the conversation.
constexpr std::uint32_t kMenuSceneObject = 0x5F0106;
constexpr std::uint8_t kMenuSceneObjectFlag = 0x20;
constexpr std::uint32_t kMenuConversationObject = 95;
constexpr std::uint32_t kNoDialogueArgument = 0xFFFFFFFF;

// Mode 254's two closing text screens (a text resource and a sound, for the
// parameters 3 and 32) and its menu scene: the picture, and what the lead
// into the menu hands on.
constexpr std::uint32_t kClosingText3 = 0x4F0BD0;
constexpr std::uint32_t kClosingSound3 = 0x4F0BC6;
constexpr std::uint32_t kClosingText32 = 0x4F0BE6;
constexpr std::uint32_t kClosingSound32 = 0x4F0BDC;
constexpr std::uint32_t kMenuScenePicture = 0x4F0BF2;
constexpr std::uint32_t kMenuScenePictureFlags = 0x23;
constexpr std::uint32_t kMenuSceneValue = 0x4F0BFD;

// The menu scene's dialogue script (its two keys) and node: the state of its
// first 14 lines, and of the line that the parameter picks.
constexpr std::uint32_t kSceneScriptKey1 = 95;
constexpr std::uint32_t kSceneScriptKey2 = 34;
constexpr std::uint32_t kSceneScriptNode = 43;
constexpr std::uint32_t kSceneLines = 14;
constexpr std::uint32_t kSceneLineState = 3;
constexpr std::uint32_t kPickedLineState = 2;

void set_scene_line_state(std::uint32_t line, std::uint32_t state) {
  game_call<GameFn::dialogue_set_line_state>(kSceneScriptKey1, kSceneScriptKey2, kSceneScriptNode,
                                             line, state);
}

std::uint32_t resolve_menu_scene_object() {
  const std::uint32_t object = game_call<GameFn::object_resolve>(kMenuSceneObject);
  if (object == 0) {
    fail_with_message(GameFn::game_menu_loop, "Cannot resolve object reference 0x5F0106",
                      "%s: reference %08x\n", kMenuSceneObject);
  }
  return object;
}

}  // namespace

std::uint32_t game_menu_loop(std::uint32_t value) {
  wr8(current_location() + kLocationRebuildPending, 0);
  const std::uint32_t window_pos = rd32(kConversationWindowPos);
  wr32(kConversationWindowPos, kMenuSceneWindowPos);
  const std::uint32_t object = resolve_menu_scene_object();
  wr8(object + kObjectFlags, rd8(object + kObjectFlags) | kMenuSceneObjectFlag);
  game_call<GameFn::dialogue_run>(kMenuConversationObject, 0u, 0u, value, kNoDialogueArgument,
                                  kNoDialogueArgument, kNoDialogueArgument);
  wr32(kConversationWindowPos, window_pos);

  for (;;) {
    const std::uint32_t result = game_call<GameFn::run_game_menu>(0u);
    if (result == kQuitResult || menu_result_parameter(result) != 0) return result;
    rt_poll_if_requested();
  }
}

std::uint32_t mode254_screen_run(std::uint32_t n) {
  while (game_call<GameFn::key_poll_char>() != 0) rt_poll_if_requested();
  if (n == 3) {
    game_call<GameFn::show_closing_text>(kClosingText3, kClosingSound3);
    return kQuitResult;
  }
  if (n == 32) {
    game_call<GameFn::show_closing_text>(kClosingText32, kClosingSound32);
    return kQuitResult;
  }
  if (n == 4) n = 1;
  game_call<GameFn::apply_palette_resource>(kMenuScenePicture, kMenuScenePictureFlags);
  game_call<GameFn::mark_rect_dirty>(0u, 0u, rd32(kScreenPitch) - 1, rd32(kScreenHeight) - 1);
  for (std::uint32_t line = 0; line < kSceneLines; ++line)
    set_scene_line_state(line, kSceneLineState);
  set_scene_line_state(n - 1, kPickedLineState);
  return game_call<GameFn::game_menu_loop>(kMenuSceneValue);
}
