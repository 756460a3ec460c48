/*
 * Does the work of one dialog loop pass on the hub. The pass handler first serves a pending
 * request through mode0_subscreen_run, and a result other than -1 ends the pass at once. Otherwise
 * the world part steps the journey and, when the pass counter divides by 25, does the slow work.
 * Requests sit in shared globals that serve_request reads and resets, and a busy flag keeps the
 * world part from being entered again by a pass nested within it.
 */
#include "game/screens/mode0/mode0_requests.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/mode0/mode0_view.h"
#include "game/screens/screen_conversations.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/guest_format.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Request codes: the conversations (4 with the view closed, 5 with it open,
// 6 for the location), the conversation screen, the mode-1 screen, and the
// space flights (10 and 16 end the screen, 11 and 17 only set the scene).
constexpr std::uint8_t kClosedViewConversation = 4;
constexpr std::uint8_t kOpenViewConversation = 5;
constexpr std::uint8_t kLocationConversation = 6;
constexpr std::uint8_t kConversationScreen = 7;
constexpr std::uint8_t kMode1Screen = 9;
constexpr std::uint8_t kStartingFlights[] = {10, 16};
constexpr std::uint8_t kSettingFlights[] = {11, 17};
constexpr std::uint8_t kHubNoRequestCode = 255;
// Word A of a code-7 request that chooses the request's object.
constexpr std::int16_t kChooseObject = 99;

// The conversation texts' formats, and the room for the text.
constexpr std::uint32_t kClosedViewFormat = 0x4F6BB6;
constexpr std::uint32_t kOpenViewFormat = 0x4F6BC0;
constexpr std::uint32_t kLocationFormat = 0x4F6BCA;
constexpr std::uint32_t kConversationTextBytes = 20;
constexpr std::int32_t kNoRequestObject = -1;
constexpr std::int32_t kNoLocationNumber = -1;

constexpr std::int32_t kRequestGoesOn = -1;
constexpr std::int32_t kNoHubScreen = 0;
constexpr std::int32_t kMode1Result = 1;
constexpr std::int32_t kChosenObjectResult = 2;
constexpr std::int32_t kRequestScreenResult = 0x102;
constexpr std::int32_t kSpaceResult = 7;
constexpr std::uint32_t kLocationMenuNextMode = 254;

constexpr std::int32_t kSlowWorkPasses = 25;
constexpr std::uint32_t kMenuLoopMode = 1;

bool is_one_of(std::uint8_t code, const std::uint8_t (&codes)[2]) {
  return code == codes[0] || code == codes[1];
}

// Code 255 matches no case in serve_request, and the empty first word turns the request away as
// well. The second word and the object keep their values, so they can still be read afterwards.
void clear_request() {
  kScriptRequestFirstWord.set(kNoRequestWord);
  kScriptRequestCode.set(static_cast<std::int8_t>(kHubNoRequestCode));
}

void run_request_text_conversation(std::uint32_t format, std::int16_t word_a) {
  const GuestFrame text(kConversationTextBytes);
  format_guest_words_into(text.address(), kConversationTextBytes, format, kScreensLocation,
                          std::int32_t{word_a}, std::int32_t{kScriptRequestSecondWord.get()});
  // The text already holds both words, so the request can go before the conversation starts.
  // dialogue_run has a dialog loop of its own, whose passes could otherwise find the same request
  // and start it again.
  clear_request();
  const std::int32_t reference = kScriptRequestObject.get();
  const std::uint32_t object =
      reference == kNoRequestObject ? 0 : game_call<GameFn::object_resolve>(reference);
  game_call<GameFn::dialogue_run>(kScreensLocation, object, kNoConversationParticipant,
                                  text.address(), kNoConversationVoice, kNoConversationVoice,
                                  kNoConversationVoice);
}

// Serves the request, answering a result that ends the caller's loop, or
// -1 to go on after the ship's gauges.
std::int32_t serve_request() {
  const std::int16_t word_a = kScriptRequestFirstWord.get();
  const auto code = static_cast<std::uint8_t>(kScriptRequestCode.get());
  // Flights come before the empty-word test, so their word is stored whatever its value. Code 10
  // with word 3 stores 3 and answers 7; code 11 with the same word stores 3 and answers -1.
  if (is_one_of(code, kStartingFlights) || is_one_of(code, kSettingFlights)) {
    kSpaceSceneToStart.set(word_a);
    clear_request();
    return is_one_of(code, kStartingFlights) ? kSpaceResult : kRequestGoesOn;
  }
  if (word_a == kNoRequestWord) return kRequestGoesOn;
  switch (code) {
    case kClosedViewConversation:
    case kOpenViewConversation:
      // The request is not cleared on this way out, so it is still pending at the next call.
      if (kMode0Root.get() == 0) return kNoHubScreen;
      // Toggles only on a mismatch: code 5 with the view closed compares false with true and opens
      // it, while code 5 with the view open changes nothing.
      if (mode0_view_is_open() != (code == kOpenViewConversation)) mode0_toggle_view(kPassHandler);
      run_request_text_conversation(
          code == kOpenViewConversation ? kOpenViewFormat : kClosedViewFormat, word_a);
      return kRequestGoesOn;
    case kLocationConversation:
      if (rds32(current_location() + kLocationNumber) == kNoLocationNumber)
        wr32(current_location() + kLocationNumber, static_cast<std::uint32_t>(kScreensLocation));
      run_request_text_conversation(kLocationFormat, word_a);
      return kRequestGoesOn;
    case kConversationScreen:
      // Any word but 99 leaves the request in place for the conversation screen. For 99 it is
      // enough to empty the first word: code 7 stays, but the empty-word test above keeps it from
      // being served again.
      if (word_a != kChooseObject) return kRequestScreenResult;
      kScriptRequestFirstWord.set(kNoRequestWord);
      kMode0ChosenObject.set(kScriptRequestObject.get());
      return kChosenObjectResult;
    case kMode1Screen:
      clear_request();
      return kMode1Result;
    default:
      return kRequestGoesOn;
  }
}

// The slow work of every 25th pass: -1, or the result that ends the screen.
std::int32_t slow_pass_work(std::uint32_t mode) {
  if (mode != kMenuLoopMode) game_call<GameFn::object_moves_update>();
  if (kPlaceChangePending.get() != 0) return kPlaceChangeResult;
  // The pass in which a journey ended counts from -1: its events run twice.
  if (kMode0PassCounter.get() == 0) game_call<GameFn::events_run_due>(0u);
  game_call<GameFn::events_run_due>(0u);
  const std::uint32_t location = current_location();
  if (rd32(location + kLocationScene) != kLocationMenuNextMode) return kRequestGoesOn;
  // Packs the variant above the low byte: variant 2 gives 254 + 512 = 766.
  return static_cast<std::int32_t>(kLocationMenuNextMode +
                                   256 * rd32(location + kLocationArrivalVariant));
}

std::int32_t world_pass(std::uint32_t mode) {
  if (kMode0SeenRowStamp.get() != kMode0RowStamp.get()) {
    mode0_redraw_log_rows();
    kMode0SeenRowStamp.set(kMode0RowStamp.get());
  }
  if (mode != kMenuLoopMode) {
    // The travel step gets the counter's address and can set it to -1. The increment below then
    // makes 0, which also divides by 25, so the slow work runs in that same pass.
    game_call<GameFn::mode0_travel_step>(kMode0PassCounter.address());
    game_call<GameFn::world_travel_tick>();
  }
  kMode0PassCounter.set(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(kMode0PassCounter.get()) + 1));
  if (kMode0PassCounter.get() % kSlowWorkPasses != 0) return kRequestGoesOn;
  return slow_pass_work(mode);
}

}  // namespace

std::int32_t mode0_subscreen_run() {
  const std::int32_t result = serve_request();
  if (result == kRequestGoesOn) {
    if (const std::uint32_t ship = kPlayerShipSystemsPointer.get(); ship != 0)
      game_call<GameFn::ship_systems_step>(ship);
  }
  return result;
}

std::int32_t mode0_pass_handler(std::uint32_t, std::uint32_t, std::uint32_t mode) {
  const std::uint32_t loop_mode = rd32(mode);
  game_call<GameFn::debug_noop>();
  if (const auto result = static_cast<std::int32_t>(game_call<GameFn::mode0_subscreen_run>());
      result != kRequestGoesOn)
    return result;
  // Requests are served even in a pass nested within the world part; only the world part is
  // skipped then, with -1 as the answer.
  if (kMode0PassBusy.get() != 0) return kRequestGoesOn;
  kMode0PassBusy.set(1);
  const std::int32_t result = world_pass(loop_mode);
  kMode0PassBusy.set(0);
  return result;
}
