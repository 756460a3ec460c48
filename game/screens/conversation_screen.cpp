#include "game/screens/conversation_screen.h"

#include "game/binding/game_function.h"
#include "game/interface/conversation_window.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/screens/screen_conversations.h"
#include "game/screens/screen_frames.h"
#include "game/screens/screen_sprites.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/guest_format.h"
#include "game/shell/main_loop.h"
#include "game/shell/memory.h"
#include "game/shell/palette.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The backdrop: its palette resource with its flags, its sprite, and the
// box under the speaker.
constexpr std::uint32_t kBackdropPalette = 0x4F6E54;
constexpr std::uint8_t kBackdropPaletteFlags = 0x23;
constexpr std::uint32_t kBackdropSprite = 0x4F6E75;
constexpr std::int32_t kSpeakerBoxLeft = 9, kSpeakerBoxTop = 394;
constexpr std::int32_t kSpeakerBoxRight = 56, kSpeakerBoxBottom = 444;
constexpr std::uint32_t kSpeakerBoxColour = 128;
constexpr std::uint32_t kSavedPaletteBytes = 3 * kPaletteEntries;
constexpr std::uint32_t kConversationVolume = 0x7FFF;

// Where the conversation and its choices stand while the screen runs, and
// the settings that stand for none afterwards.
constexpr std::uint32_t kAnchorX = 33, kAnchorY = 444;
constexpr std::int16_t kWindowX = 320, kWindowY = 440;
constexpr std::int32_t kChoiceLayout[] = {63, 386, 521, 472, 574, 426};
constexpr std::int32_t kNoLayout = -1;

// The text and format of the conversations.
constexpr std::uint32_t kRequestTextFormat = 0x4F6E98;
constexpr std::uint32_t kRequestTextBytes = 52;
constexpr std::uint32_t kNoObjectText = 0x4F6EA2;
constexpr std::int32_t kNoObjectTextX = 96, kNoObjectTextY = 393, kNoObjectTextStyle = 4;
constexpr std::int32_t kSpeakerLayer = 1000;

// Request codes and the next game modes they lead to.
constexpr std::uint8_t kNoRequestCode = 255;
constexpr std::uint8_t kMode1Request = 9;
constexpr std::uint8_t kSpaceRequests[] = {10, 16};
constexpr std::uint32_t kStayMode = 0, kMode1 = 1, kSpaceMode = 7;

// The speaker sprites: of the object itself (its sprite number), of the
// object that the world's journeys move along, or the world's pictures of a
// journey under way and of standing still. An object's sprite number of -1
// or -2 takes the journey object's.
constexpr std::int32_t kJourneyObject = 0x5F0100;
constexpr std::int16_t kNoSprite = -1;
constexpr std::int16_t kJourneyObjectsSprite = -2;
constexpr std::int32_t kTravellingPicture = 779;
constexpr std::int32_t kStandingPicture = 783;
constexpr std::uint32_t kWorldDatabasePointer = 0x610764;
constexpr std::uint32_t kTravellingFlag = 12;
constexpr std::uint32_t kViewPicture = 574;

std::uint32_t sprite_name_of(std::int32_t number) {
  return game_call<GameFn::sprite_file_name>(kSpriteModuleContext, number, 0);
}

// A sprite for the screen made from the file name that `name` gives once
// its block is had; 0 when the block or the name cannot be had.
template <typename Name>
std::uint32_t screen_sprite(Name name) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
  if (block == 0) return 0;
  const std::uint32_t file = name();
  if (file == 0) {
    game_call<GameFn::mem_release>(block);
    return 0;
  }
  return game_call<GameFn::sprite_create>(block, file, 0u);
}

// The speaker of a conversation in front, with the conversation's layout
// for it; then one pass of the dialog loop to show it.
std::uint32_t show_speaker(std::int32_t object) {
  const std::uint32_t speaker =
      screen_sprite([object] { return game_call<GameFn::conversation_sprite_name>(object); });
  if (speaker != 0) {
    game_call<GameFn::sprite_set_sequence>(speaker, 0);
    game_call<GameFn::control_set_layer>(speaker, kSpeakerLayer);
  }
  game_call<GameFn::set_conversation_layout>(speaker, object);
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kSingleDialogPass);
  return speaker;
}

void drain_key_buffer() {
  while (game_call<GameFn::key_poll_char>() != 0) rt_poll_if_requested();
}

void set_choice_layout(const std::int32_t (&layout)[6]) {
  game_call<GameFn::set_choice_list_layout>(layout[0], layout[1], layout[2], layout[3], layout[4],
                                            layout[5]);
}

// The next game mode by the request that the conversation left.
std::uint32_t next_mode() {
  const std::int16_t object = kScriptRequestFirstWord.get();
  if (object == kNoRequestWord) return kStayMode;
  const auto code = static_cast<std::uint8_t>(kScriptRequestCode.get());
  if (code == kMode1Request) return kMode1;
  for (const std::uint8_t space : kSpaceRequests) {
    if (code != space) continue;
    kSpaceSceneToStart.set(object);
    kScriptRequestFirstWord.set(kNoRequestWord);
    return kSpaceMode;
  }
  return kStayMode;
}

}  // namespace

std::uint32_t mode2_4_screen_run(std::uint32_t request, std::int32_t object) {
  game_call<GameFn::sound_set_master_volume>(kConversationVolume);
  drain_key_buffer();
  const GuestFrame palette(kSavedPaletteBytes);
  game_call<GameFn::memcpy>(palette.address(), kGamePalette, kSavedPaletteBytes);
  game_call<GameFn::apply_palette_resource>(kBackdropPalette, kBackdropPaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, rds32(kScreenPitch) - 1, rds32(kScreenHeight) - 1);
  const std::uint32_t backdrop = screen_sprite([] { return kBackdropSprite; });
  if (backdrop != 0) game_call<GameFn::sprite_show>(backdrop);
  game_call<GameFn::set_conversation_anchor>(kAnchorX, kAnchorY, 0u);
  game_call<GameFn::fill_screen_rect>(kSpeakerBoxLeft, kSpeakerBoxTop, kSpeakerBoxRight,
                                      kSpeakerBoxBottom, kSpeakerBoxColour);
  set_choice_layout(kChoiceLayout);
  const std::int16_t window_x = ConversationSettings::remembered_x.get();
  const std::int16_t window_y = ConversationSettings::remembered_y.get();
  ConversationSettings::remembered_x.set(kWindowX);
  ConversationSettings::remembered_y.set(kWindowY);

  if (request != 0)
    game_call<GameFn::run_request_conversation>(object);
  else
    game_call<GameFn::run_object_conversation>(object);

  ConversationSettings::remembered_x.set(window_x);
  ConversationSettings::remembered_y.set(window_y);
  set_choice_layout({kNoLayout, kNoLayout, kNoLayout, kNoLayout, kNoLayout, kNoLayout});
  game_call<GameFn::set_conversation_anchor>(kNoLayout, kNoLayout, 0u);
  game_call<GameFn::set_conversation_layout>(0u, kNoLayout);
  game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
  game_call<GameFn::memcpy>(kGamePalette, palette.address(), kSavedPaletteBytes);
  delete_screen_sprite(backdrop);
  return next_mode();
}

std::uint32_t conversation_sprite_name(std::int32_t object) {
  const std::uint32_t record = game_call<GameFn::object_resolve>(object);
  if (record != 0) {
    const std::int16_t number = rds16(record + kObjectSpriteNumber);
    if (number != kNoSprite && number != kJourneyObjectsSprite) {
      wr32(record + kObjectX, Sprite::kHomeX);
      wr32(record + kObjectY, Sprite::kHomeY);
      return sprite_name_of(number);
    }
  }
  const std::uint32_t journey_object = game_call<GameFn::object_resolve>(kJourneyObject);
  if (journey_object == 0) return 0;
  const std::int16_t journey_number = rds16(journey_object + kObjectSequence);
  if (journey_number != kNoSprite) return sprite_name_of(journey_number);
  const std::uint32_t world = rd32(kWorldDatabasePointer);
  const bool travelling =
      world != 0 && rd8(world + kTravellingFlag) != 0 && rd8(world + kViewPicture) == 0;
  return sprite_name_of(travelling ? kTravellingPicture : kStandingPicture);
}

void run_request_conversation(std::uint32_t) {
  const std::int32_t object = kScriptRequestObject.get();
  const std::uint32_t speaker = show_speaker(object);
  const GuestFrame text(kRequestTextBytes);
  format_guest_words_into(text.address(), kRequestTextBytes, kRequestTextFormat, kScreensLocation,
                          std::int32_t{kScriptRequestFirstWord.get()},
                          std::int32_t{kScriptRequestSecondWord.get()});
  // Cleared before the conversation, so that a request its scripts raise is
  // the one the screen's result reads.
  kScriptRequestCode.set(static_cast<std::int8_t>(kNoRequestCode));
  kScriptRequestFirstWord.set(kNoRequestWord);
  game_call<GameFn::dialogue_run>(kScreensLocation, game_call<GameFn::object_resolve>(object),
                                  kNoConversationParticipant, text.address(), kNoConversationVoice,
                                  kNoConversationVoice, kNoConversationVoice);
  delete_screen_sprite(speaker);
}

void run_object_conversation(std::int32_t object) {
  const std::uint32_t record = game_call<GameFn::object_resolve>(object);
  if (record == 0) {
    game_call<GameFn::show_conversation_text>(kNoObjectText, kNoObjectTextX, kNoObjectTextY,
                                              kNoObjectTextStyle);
    return;
  }
  const std::uint32_t speaker = show_speaker(rds32(record + kObjectId));
  wr32(current_location() + kLocationNumber, kScreensLocation);
  game_call<GameFn::dialogue_run>(kScreensLocation, record, kNoConversationParticipant,
                                  record + kObjectConversation, rds32(record + kObjectTalkSecond),
                                  std::int32_t{rds16(record + kObjectTalkThird)},
                                  rds32(record + kObjectTalkFirst));
  delete_screen_sprite(speaker);
}
