// The location that is played: the way into it from the hub (a hot spot of
// the hub's view whose guide talks, and whose answer takes the player to
// the location), the guide's conversation, and the location itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/interface/conversation_window.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/object_records.h"
#include "game/screen/frame_globals.h"
#include "game/screens/mode0/mode0_state.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/location_tables.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr DataText kDialogueTexts[] = {
    {0x4FDA75, "D%d_%d.DLG"},
    // A said line kept in the conversation history: "name: text", alone
    // and in an open block.
    {0x4FDD7D, "%s: %s"},
    {0x4FDD8B, "%s: %s"},
    {0x4FDDC0, "\n"},
    {0x4FDDC9, "%s:"},
    {0x4FDDCD, "%s>"},
    {0x50143F, "V%d_%d_%d_%d"},
};

// The name of the location panel's picture bundle, and the text of an
// object that shows no picture while it is dragged, in the game's data.
constexpr std::uint32_t kLocationPanelBundleName = 0x4F44BB;
constexpr std::uint32_t kNoDraggedPictureText = 0x4F3EFE;

// The guide of the hub: an object of the played location whose talk is the
// conversation with keys 7 and 1, from its node 0.
constexpr std::int32_t kGuide = 0x10002;
constexpr std::uint32_t kGuideHotSpot = kMode0HotSpotCount - 1;
constexpr std::int32_t kGuideSpotX = 500, kGuideSpotY = 60, kGuideSpotWidth = 120,
                       kGuideSpotHeight = 200;
constexpr std::int32_t kTalkToObject = 51;
constexpr std::int32_t kGuideSpotLayer = 5;

// The reply's script: the location request (opcode 7) names the played
// location and its arrival scene, and the request for the mode-1 screen
// (opcode 9, code 9) ends the hub with that screen, whose confirmation
// enters the requested location.
constexpr std::int16_t kArrivalScene = 1;
constexpr std::int8_t kMode1ScreenRequest = 9;

ScriptPayload request_played_location() {
  return ScriptPayload(0x1115).set(15, kPlayedLocation).set(33, kArrivalScene);
}

ScriptPayload request_mode1_screen() {
  return ScriptPayload(0x1117).set(15, -1).set(19, 0).set(21, 0).set(23, kMode1ScreenRequest);
}

// The first character, who acts everywhere: the player character.
constexpr std::int32_t kPlayer = 0;

// The player character's sprite: number 5 of the sprite names, "PILOT", a
// figure in a blue coat, standing in every sequence up to the placed
// objects' default one (78) but the twelve walking ones, where its legs
// stride.
constexpr std::int16_t kPlayerSprite = 5;
constexpr std::uint32_t kPlayerSequences = 80;
constexpr std::uint32_t kPlayerWalkingSequences = 12;
constexpr std::int32_t kPlayerWidth = 16, kPlayerHeight = 40;

// The figure with its legs together (stride 0) or apart (1 and 2, either
// leg forward).
Bytes player_frame(int stride) {
  Bytes pixels;
  for (std::int32_t y = 0; y < kPlayerHeight; ++y)
    for (std::int32_t x = 0; x < kPlayerWidth; ++x) {
      const bool head = y < 10 && x >= 4 && x < 12;
      const bool coat = y >= 10 && y < 30;
      const bool legs_apart = stride != 0 && y >= 30;
      const bool leg = y >= 30 && (legs_apart ? (x < 5 + stride) || (x >= 10 + stride)
                                              : x >= 4 && x < 12);
      pixels.push_back(head   ? 126
                       : coat ? static_cast<std::uint8_t>(58 + (x % 4 == 0))
                       : leg  ? 20
                              : 13);
    }
  return pixels;
}

Bytes player_sprite_file() {
  return walking_sprite_file(kPlayerWidth, kPlayerHeight, player_frame(0),
                             {player_frame(1), player_frame(2)}, kPlayerSequences,
                             kPlayerWalkingSequences);
}

Bytes player_description() {
  FieldBytes header = header_item(static_cast<std::uint32_t>(kPlayer));
  header.set(26, 2, kPlayerSprite).set(32, 1, kObjectPresent).text(40, "Pilot");
  return description_with(header);
}

Bytes item_description(std::int32_t id, std::string_view name) {
  FieldBytes header = header_item(static_cast<std::uint32_t>(id));
  header.text(40, name);
  return description_with(header);
}

Bytes guide_description() {
  FieldBytes header = header_item(static_cast<std::uint32_t>(kGuide));
  header.set(32, 1, kObjectPresent).text(40, "Guide").text(88, "@7,1,0");
  return description_with(header);
}

// The guide asks where to go: at first the player may ask what there is
// (which makes the way to the yard known and is not asked again) or end
// the talk; then go to the yard, which takes the player to the played
// location, or end the talk. A line's state 2 offers it; the state-change
// lists 0 and 2 give their lines the states 3 (not offered) and 2.
constexpr std::uint8_t kLineOffered = 2, kLineHidden = 0;
constexpr std::int16_t kGuideNode = 0;
constexpr std::int16_t kToTheYard = 0, kNotNow = 1, kWhatIsHere = 2;

Bytes guide_conversation() {
  DialogueScriptBuilder script;
  script
      .line(kGuideNode, DialogueLinePlan(kToTheYard)
                            .text("To the yard, please.")
                            .state(kLineHidden)
                            .partner(-1)
                            .next_node(-1))
      .participants({16})
      .replies({DialogueReplyPlan("Off you go.")})
      .scripts(DescriptionBuilder()
                   .count(1)
                   .group()
                   .item(request_played_location())
                   .item(request_mode1_screen())
                   .end_group())
      .line(kGuideNode,
            DialogueLinePlan(kNotNow).text("Not now.").state(kLineOffered).partner(-1).next_node(-1))
      .participants({16})
      .line(kGuideNode, DialogueLinePlan(kWhatIsHere)
                            .text("What is out there?")
                            .state(kLineOffered)
                            .partner(-1)
                            .next_node(kGuideNode))
      .participants({16})
      .state_changes(0, {{kGuideNode, kWhatIsHere}})
      .state_changes(2, {{kGuideNode, kToTheYard}})
      .end();
  return script.bytes();
}

// Conversations open where the game puts them: nobody dragged one yet, no
// speaker stands in for the layout's (the choice lists' settings are the
// dialog frames').
void set_conversation_settings() {
  ConversationSettings::remembered_x.set(-1);
  ConversationSettings::layout_speaker.set(-1);
}

void lay_out_guide(InstallFiles& files) {
  set_conversation_settings();
  const HotSpotRecord spot = mode0_hot_spot(kGuideHotSpot);
  wr32(spot.address(), add_text("Guide"));
  wr32(spot.address() + 4, static_cast<std::uint32_t>(kGuide));
  spot.x().set(kGuideSpotX);
  spot.y().set(kGuideSpotY);
  spot.width().set(kGuideSpotWidth);
  spot.height().set(kGuideSpotHeight);
  wr32(spot.address() + 24, static_cast<std::uint32_t>(kTalkToObject));
  spot.layer().set(kGuideSpotLayer);
  files.add_resource("0.OBJ", player_description());
  files.add_resource("10002.OBJ", guide_description());
  files.add_resource("7003.OBJ", item_description(kOptionalItem, "Lamp"));
  files.add_resource("7002.OBJ", item_description(kPanelOnlyItem, "Key"));
  files.add_resource("D7_1.DLG", guide_conversation());
  files.add_resource("PILOTP.SPR", portrait_sprite_file(kPlayerCoat));
  files.add_resource("PILOT.SPR", player_sprite_file());
  files.add_resource("GUIDEP.SPR", portrait_sprite_file(kGuideCoat));
}

// The yard's view: a pale sky over a green lawn crossed by a path; its
// palette resource is the lower half of the palette and the background.
Bytes yard_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(40 + y * 20 / 250);
      if (y >= 250) colour = static_cast<std::uint8_t>(70 + ((x / 32 + y / 16) % 2) * 3);
      if (y >= 330 && y < 396) colour = static_cast<std::uint8_t>(100 + (x / 64) % 2);
      bytes.push_back(colour);
    }
  return bytes;
}

// The path's walk areas, three linked through doors that do not face each
// other: a narrow upper strip at the path's left end, a wide middle piece
// and a narrow lower strip at its right end. A walk from one end to the
// other bends at both doors.
Bytes yard_walk_areas() {
  constexpr std::int16_t kMiddleLeft = 220, kMiddleRight = 420;
  constexpr std::int16_t kLeftStripTop = 340, kLeftStripBottom = 365;
  constexpr std::int16_t kRightStripTop = 380, kRightStripBottom = 395;
  // The middle piece's edges: top, the wall and the door on its right,
  // bottom, the wall and the door on its left.
  const std::vector<AreaVertexPlan> middle = {
      {kMiddleLeft, 330},         {kMiddleRight, 330},       {kMiddleRight, kRightStripTop},
      {kMiddleRight, kRightStripBottom}, {kMiddleLeft, kRightStripBottom},
      {kMiddleLeft, kLeftStripBottom},   {kMiddleLeft, kLeftStripTop}};
  return area_resource({
      {1, rectangle(20, kLeftStripTop, kMiddleLeft, kLeftStripBottom), {{2, 1}}},
      {2, middle, {{3, 2}, {1, 5}}},
      {3, rectangle(kMiddleRight, kRightStripTop, 620, kRightStripBottom), {{2, 3}}},
  });
}

// The location panel's pictures: the panel's background (item 0), the
// game-menu button (1, 2), the slider knob's frames (3 to 5), the item
// row's forward and back buttons (6 to 8, 9 to 11), an item slot (12), the
// mode buttons' pairs (13 to 20), the inactive walk button (21) and the
// slider strip's cover (22).
Bytes location_panel_bundle() {
  const auto picture = [](std::uint16_t width, std::uint16_t height, std::uint8_t colour) {
    return framed_picture(width, height, colour);
  };
  std::vector<Bytes> pictures = {picture(640, 80, 6),   picture(46, 59, 104),
                                 picture(46, 59, 106),  picture(17, 20, 120),
                                 picture(17, 20, 121),  picture(17, 20, 122)};
  for (std::uint8_t colour : {108, 109, 110, 111, 112, 113})
    pictures.push_back(picture(25, 49, colour));
  pictures.push_back(picture(52, 48, 10));
  for (std::uint8_t i = 0; i < 9; ++i)
    pictures.push_back(picture(40, 27, static_cast<std::uint8_t>(84 + 2 * i)));
  pictures.push_back(picture(229, 20, 14));
  return picture_bundle(pictures);
}

// The played location: its arrival scene, with the player character and the
// things on the lawn in it, and the shed beyond its gate.
LocationPlan played_location() {
  LocationPlan plan;
  plan.views = {
      {.id = kArrivalScene, .palette = "YARD.PAL", .areas = "YARD.WLK", .x = 60, .y = 360},
      {.id = kShedScene, .palette = "SHED.PAL", .areas = "SHED.WLK", .x = 160, .y = 380}};
  plan.texts = "The yard";
  plan.info.resize(kShedScene + 1);
  plan.index = {kArrivalScene, kShedScene};
  plan.objects[kArrivalScene] = {kYardLamp, kYardCrate, kYardBird,
                                 kYardGate, kYardPebble, kYardStone};
  plan.objects[kShedScene] = {kShedDoorId};
  add_garden_scene(plan);
  add_loft_scene(plan);
  return plan;
}

// The party that the mode-1 screen sends to the played location without
// showing itself: its preset row holds the player character alone and no
// items.
void set_played_location_party() {
  const std::uint32_t row = PartyState::kPresetTable +
                            PartyState::kPresetRowBytes * static_cast<std::uint32_t>(kPlayedLocation);
  wr32(row, static_cast<std::uint32_t>(kPlayer));
  for (std::uint32_t i = 1; i < PartyState::kPresetRowWalkers; ++i)
    wr32(row + 4 * i, static_cast<std::uint32_t>(kEndOfIds));
}

void lay_out_location(InstallFiles& files) {
  set_played_location_party();
  put_text(kLocationPanelBundleName, "LPANEL.BND");
  put_text(kNoDraggedPictureText, kNoDraggedPicture);
  files.add_resource("LPANEL.BND", location_panel_bundle());
  files.add_resource("YARD.PAL", yard_palette_and_background());
  files.add_resource("YARD.WLK", yard_walk_areas());
  for (auto& [name, bytes] : location_resources(kPlayedLocation, played_location()))
    files.add_resource(name, std::move(bytes));
}

}  // namespace

void lay_out_played_location(InstallFiles& files) {
  poke_compass_headings();
  poke_script_opcode_table();
  poke_object_group_tables();
  poke_location_music_tables();
  poke_scene_path_mode_table();
  poke_view_click_case_table();
  poke_script_mode_case_table();
  put_texts(kDialogueTexts);
  lay_out_guide(files);
  lay_out_location(files);
}
