// The yard played further: the garden, a third scene of the yard's location
// that a look through the yard's gate turns to. Its sign writes a text box
// when talked to, answers a look and, used, asks in a message box whether
// to turn it round; its lever, used, chooses the location's remark entry,
// opens one walk area and closes another, steps the player character back
// and keeps itself in place, and talked to makes a remark from the
// location's text block; its notice board, talked to, opens the location's
// text list window, and used turns the location back to the yard. The panel's right button steps through the modes, and
// letter keys choose them.
#include <cstdint>
#include <string>
#include <vector>

#include "game/crt/character_classes.h"
#include "game/registry/registry.h"
#include "game/locations/location_text_block.h"
#include "game/records/object_records.h"
#include "game/scripts/location_text_boxes.h"
#include "game/screen/frame_globals.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

// The sign stands in the yard gate's planks, the lever in the crate's.
constexpr Thing kSignThing = {kSign, "Sign", kGateSprite, 200, 338, kGardenScene};
constexpr Thing kLeverThing = {kLever, "Lever", kCrateSprite, 330, 338, kGardenScene};
// The notice board, in the shed door's planks: talked to, it opens the
// location's text list window on its first group of library entries; used,
// it turns the location back to the yard.
constexpr Thing kBoardThing = {kBoard, "Board", kDoorSprite, 110, 338, kGardenScene};

// The text list window's sprite file and picture bundle: their names in the
// game's data, the window's frame (its bottom middle at the screen's), and
// the bundle's pictures: two spare, the page buttons' three each, the entry
// buttons' three each and the close button's two.
constexpr std::uint32_t kTextListSpriteName = 0x4F4A02;
constexpr std::uint32_t kTextListBundleName = 0x4F4A25;
constexpr std::int32_t kTextListWidth = 420, kTextListHeight = 480;

Bytes text_list_window_sprite() {
  const Bytes frame(static_cast<std::size_t>(kTextListWidth * kTextListHeight), 96);
  return placed_sprite_file(kFrameWidth / 2, kFrameHeight, kTextListWidth, kTextListHeight, {frame});
}

Bytes text_list_bundle() {
  std::vector<Bytes> pictures = {framed_picture(8, 8, 10), framed_picture(8, 8, 10)};
  for (std::uint8_t colour : {84, 86, 88, 90, 92, 94}) pictures.push_back(framed_picture(26, 38, colour));
  for (std::uint8_t colour : {84, 86, 88, 90, 92, 94}) pictures.push_back(framed_picture(37, 27, colour));
  for (std::uint8_t colour : {104, 106}) pictures.push_back(framed_picture(120, 41, colour));
  return picture_bundle(pictures);
}

// The garden's walk areas: the lawn, the bed beyond it on the right,
// closed until the lever opens it, and a strip before the hedge, reached
// from neither, that the lever closes.
constexpr std::int8_t kLawnArea = 1, kBedArea = 2, kHedgeArea = 3;

// Where a talk with the sign is written: text box 1 of the file for the
// location and scene.
constexpr std::string_view kTextBoxes =
    "# the garden's text boxes\r\n"
    "1 160 120 320 48 1 @Keep to the path.\r\nMind the bed.@\r\n";

// The location's remark entry that the lever chooses, and its speaker.
constexpr std::int16_t kLeverRemarks = 5;
constexpr std::int32_t kLeverSpeaker = 15;
constexpr std::string_view kRemarkEntry = "\r\n#\r\n5\r\n0\r\nLever, It gives with a creak.\r\n#\r\n";

constexpr DataText kPlayTexts[] = {
    {kTextBoxFileNameFormat, "L%dS%d.BOX"},
    {kTextBoxNumbersFormat, "%d %d %d %d %d %d"},
    {kTextBlockEndInEntry, "END"},
    {kTextBlockEndAtNumber, "END"},
    {kTextBlockEndInSection, "END"},
    {kTextListSpriteName, "TEXTLIST.SPR"},
    {kTextListBundleName, "TEXTLIST.BND"},
};

// The right button's case table in the game's code, one case per mode: from
// look to walk, walk to talk, talk to use and use to look.
constexpr std::uint32_t kRightButtonCases = 0x439078;

// Instruction tokens.
constexpr std::uint16_t kDialogueLineToken = 0x1114;
constexpr std::uint16_t kChoiceBoxToken = 0x1118;
constexpr std::uint16_t kAreasAndPathToken = 0x1111;

// An opcode-4 instruction that enables `enabled` and disables `disabled`.
ScriptPayload switch_areas(std::int8_t enabled, std::int8_t disabled) {
  return ScriptPayload(kAreasAndPathToken)
      .fill(0xFF)
      .value(0)
      .order(0)
      .stop(0)
      .set(15, enabled)
      .set(19, disabled);
}

// An opcode-3 instruction that makes `entry` the location's remark entry
// without timed remarks.
ScriptPayload choose_remarks(std::int16_t entry) {
  constexpr std::int16_t kNoTimedRemarks = -2;
  return ScriptPayload(kLocationStateToken)
      .fill(0xFF)
      .value(0)
      .order(0)
      .stop(0)
      .set(18, entry)
      .set(46, kNoTimedRemarks);
}

// An opcode-2 instruction: the location's actor walks to (x, y) (mode 5,
// the walk action).
ScriptPayload actor_walks_to(std::int16_t x, std::int16_t y) {
  constexpr std::int32_t kLocationActor = 16;
  constexpr std::int32_t kWalkMode = 5;
  return ScriptPayload(kObjectActionToken)
      .set(15, -1)
      .set(19, kLocationActor)
      .set(23, -1)
      .set(27, x)
      .set(29, y)
      .set(31, kWalkMode);
}

// An opcode-11 instruction: the player character asks whether to turn the
// sign round, in a box with its portrait and the answers yes and no.
ScriptPayload ask_to_turn_the_sign() {
  constexpr std::int32_t kPlayerPortrait = 0;
  return ScriptPayload(kChoiceBoxToken)
      .set(15, 170)
      .set(17, 150)
      .text(19, "Turn the sign round?")
      .text(119, "Yes")
      .text(135, "No")
      .set(151, kPlayerPortrait);
}

// An opcode-6 instruction: the guide's question what is out there (key 7,
// 1, node 0, line 2) offered again.
ScriptPayload offer_the_guides_question() {
  constexpr std::int8_t kLineOffered = 2;
  return ScriptPayload(kDialogueLineToken).set(15, 7).set(17, 1).set(19, 0).set(21, 2).set(23, kLineOffered);
}

// An opcode-0 instruction whose steps keep the lever where it is: marked
// present, stopped, noted and shown.
ScriptPayload steady_the_lever() {
  constexpr std::int32_t kPresent = 0x0100, kStop = 0x0040, kNote = 0x0002, kShow = 0x0020;
  return update_object(kLever).set(19, kPresent | kStop | kNote | kShow);
}

// A use action's script list of one group: the instructions in their order.
DescriptionBuilder use_list(const std::vector<ScriptPayload>& instructions) {
  DescriptionBuilder list;
  list.count(1).group().instructions(instructions).end_group();
  return list;
}

// The sign's use: the question, whose first answer offers the guide's
// question again. Two items of the kinds that build no instruction stand
// before it, as the game's compiler leaves them in some lists.
DescriptionBuilder sign_use_list() {
  constexpr std::uint16_t kNoInstructionTokens[] = {0x1119, 0x1121};
  DescriptionBuilder list;
  list.count(1)
      .group()
      .item(ScriptPayload(kNoInstructionTokens[0]))
      .item(ScriptPayload(kNoInstructionTokens[1]))
      .item(ask_to_turn_the_sign())
      .block(kFirstAnswerWord)
      .list({offer_the_guides_question()})
      .end_blocks()
      .end_group();
  return list;
}

// A description of `thing` with its talk text, an answer to the player's
// look (when `look` is not empty) and its use action's script list.
void add_talking_thing(InstallFiles& files, const Thing& thing, std::string_view talk,
                       std::string_view look, const DescriptionBuilder& use) {
  FieldBytes header = thing_header(thing);
  header.text(88, talk);
  DescriptionBuilder sections;
  if (!look.empty()) {
    FieldBytes entry(kDialogueItemSize);
    entry.text(kDialogueKeyBytes, look);
    sections.word(kDialogueWord).sized(entry.bytes()).word(kListEndWord);
  }
  sections.word(kUseScriptsWord).raw(use.bytes());
  files.add_resource(thing_resource_name(thing.id), description_with(header, sections));
}

// The garden's view: a hedge over a lawn, the bed on its right dark earth.
Bytes garden_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(y < 250 ? 60 + (x / 16 + y / 16) % 2 : 74);
      if (y >= 340 && y < 396) colour = static_cast<std::uint8_t>(x < 420 ? 72 : 104);
      bytes.push_back(colour);
    }
  return bytes;
}

Bytes garden_walk_areas() {
  constexpr std::int8_t kRightEdge = 1, kLeftEdge = 3;
  constexpr std::uint8_t kClosed = 0;
  return area_resource({{kLawnArea, rectangle(20, 340, 420, 395), {{kBedArea, kRightEdge}}},
                        {kBedArea, rectangle(420, 340, 620, 395), {{kLawnArea, kLeftEdge}}, kClosed},
                        {kHedgeArea, rectangle(20, 300, 200, 320)}});
}

void poke_right_button_cases() {
  const GameFn cases[] = {GameFn::location_key_case_walk, GameFn::location_key_case_talk,
                          GameFn::location_key_case_use, GameFn::location_key_case_look};
  for (std::uint32_t mode = 0; mode < std::size(cases); ++mode)
    wr32(kRightButtonCases + 4 * mode, guest_address_of(cases[mode]));
}

// The letters' classes in the run-time library's character table: a class
// bit of 0xE0, which sends a letter key through `toupper` in the location's
// key handler.
void poke_letter_classes() {
  constexpr std::uint8_t kLetterClass = 0x20;
  for (std::uint32_t c = 'A'; c <= 'z'; ++c) {
    if (c > 'Z' && c < 'a') continue;
    const std::uint32_t entry = kCharacterClassTable + ((c + 1) & 0xFF);
    wr8(entry, rd8(entry) | kLetterClass);
  }
}

void poke_lever_speaker() {
  wr32(kLocationSpeakerTable, add_text(kLeverThing.name));
  wr32(kLocationSpeakerTable + 4, static_cast<std::uint32_t>(kLeverSpeaker));
}

}  // namespace

void add_garden_scene(LocationPlan& plan) {
  plan.views.push_back(
      {.id = kGardenScene, .palette = "GARDEN.PAL", .areas = "GARDEN.WLK", .x = 60, .y = 370});
  plan.texts += kRemarkEntry;
  plan.info.resize(kGardenScene + 1);
  plan.index.push_back(kGardenScene);
  plan.objects[kGardenScene] = {kSign, kLever, kBoard};
}

void lay_out_location_play(InstallFiles& files) {
  put_texts(kPlayTexts);
  poke_right_button_cases();
  poke_letter_classes();
  poke_lever_speaker();
  add_talking_thing(files, kSignThing, "^1", "Keep to the path, it says.", sign_use_list());
  add_talking_thing(files, kLeverThing, "!1", "",
                    use_list({choose_remarks(kLeverRemarks), switch_areas(kBedArea, kHedgeArea),
                              actor_walks_to(240, 370), steady_the_lever()}));
  add_talking_thing(files, kBoardThing, "~0", "", use_list({go_to_scene(kYardScene)}));
  files.add_resource("TEXTLIST.SPR", text_list_window_sprite());
  files.add_resource("TEXTLIST.BND", text_list_bundle());
  files.add_resource("LEVERP.SPR", portrait_sprite_file(kLeverCoat));
  files.add_resource("GARDEN.PAL", garden_palette_and_background());
  files.add_resource("GARDEN.WLK", garden_walk_areas());
  files.add_resource("L6S3.BOX", Bytes(kTextBoxes.begin(), kTextBoxes.end()));
}
