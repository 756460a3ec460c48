// The conversation screen and the crew member talked with on it: the hub's
// hot spot whose click offers the crew of the screens' location (location
// 95, whose group 1 holds the navigator) in a menu, the navigator's
// description and conversation, and the screen's backdrop (its palette
// resource with the background, its sprite, the speaker's sprite).
//
// The navigator's conversation offers more lines than the screen's fixed
// choice list shows at once. One of its lines reports to the bridge, which
// asks four questions that the hub's log keeps, and sets the flight scene
// by the navigator's own reference; another asks for the conversation
// screen again, this time for the conversation that the request names,
// which the hub serves once the screen has ended.
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "game/records/object_records.h"
#include "game/screen/frame_globals.h"
#include "game/screens/screen_conversations.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

// The screen's palette resource and backdrop sprite, and the format of a
// requested conversation's reference (the screens' location, the request's
// two words).
constexpr DataText kConversationScreenTexts[] = {
    {0x4F6E54, "CREWTALK.PAL"},
    {0x4F6E75, "CONSOLE.SPR"},
    {0x4F6E98, "@%d,%d,%d"},
};

// The bridge's questions, which message requests 0 to 3 ask in a box (the
// narrator's portrait beside it) and log under their title: each with its
// first button and its log entry, then the second button they share and the
// entries' title.
constexpr DataText kBridgeQuestionTexts[] = {
    {0x4F70C0, "Hold this course?"},       {0x4F70DE, "Hold"},  {0x4F70E8, "Course held"},
    {0x4F7114, "Keep the engines warm?"},  {0x4F7152, "Keep"},  {0x4F7160, "Engines kept warm"},
    {0x4F71A8, "Post a watch?"},           {0x4F71D4, "Post"},  {0x4F71DE, "Watch posted"},
    {0x4F7211, "Send word home?"},         {0x4F7245, "Send"},  {0x4F7253, "Word sent home"},
    {0x4F72F0, "Later"},                   {0x4F7313, "Bridge"},
};
constexpr std::int8_t kBridgeQuestionCodes[] = {0, 1, 2, 3};
constexpr std::int32_t kNoObject = -1;
constexpr std::int16_t kNoWord = -1;

// The hub's hot spot that offers the crew: a spare slot of its table, left
// of the star map's and below the crew deck's.
constexpr std::uint32_t kCrewHotSpot = 4;
constexpr std::int32_t kChoosePartnerAction = 2;

// The group of the screens' location that holds the crew the hot spot
// offers.
constexpr std::int32_t kCrewGroup = 1;

// The navigator: its id, its sprite (number 11 of the sprite names, "CREW")
// and its conversation, keys 8 and 1 from node 0.
constexpr std::int32_t kNavigator = 0x10003;
constexpr std::int16_t kNavigatorSprite = 11;
constexpr std::int16_t kConversationNode = 0;
// The conversation that a line of the navigator's asks the screen for: keys
// 95 and 9, node 0.
constexpr std::int16_t kRequestedConversation = 9;

// Message request codes: the flight scene set for later (its object's
// reference gives the scene), the conversation screen.
constexpr std::int8_t kSetFlightScene = 11;
constexpr std::int8_t kConversationScreen = 7;

constexpr std::uint8_t kLineOffered = 2;
constexpr std::int16_t kEndsTalk = -1;
// Who may say the lines: every participant.
constexpr std::int32_t kEveryParticipant = 16;

ScriptPayload message_request(std::int32_t object, std::int16_t first, std::int16_t second,
                              std::int8_t code) {
  return ScriptPayload(0x1117).set(15, object).set(19, first).set(21, second).set(23, code);
}

DescriptionBuilder one_group(const std::vector<ScriptPayload>& instructions) {
  return DescriptionBuilder().count(1).group().instructions(instructions).end_group();
}

// The report: the bridge's four questions, then the flight scene set by the
// navigator's reference.
DescriptionBuilder report_scripts() {
  std::vector<ScriptPayload> instructions;
  for (const std::int8_t code : kBridgeQuestionCodes)
    instructions.push_back(message_request(kNoObject, kNoWord, 0, code));
  instructions.push_back(message_request(kNavigator, 0, 0, kSetFlightScene));
  return one_group(instructions);
}

Bytes navigator_description() {
  FieldBytes header = header_item(static_cast<std::uint32_t>(kNavigator));
  header.set(26, 2, kNavigatorSprite)
      .set(32, 1, kObjectPresent)
      .text(40, "Navigator")
      .text(88, "@8,1,0");
  return description_with(header);
}

struct NavigatorLine {
  std::string_view text, reply;
  std::int16_t next_node;
};
// The lines in their numbers' order; the list shows the later ones first:
// the report and the call back, then the small talk and the end.
constexpr NavigatorLine kNavigatorLines[] = {
    {"That is all for now.", "Aye.", kEndsTalk},
    {"What is our heading?", "Out past the rim.", kConversationNode},
    {"Any word from home?", "None yet.", kConversationNode},
    {"Tell me about the ship.", "She is old but sound.", kConversationNode},
    {"Call me back on the screen.", "I will wait for your call.", kEndsTalk},
    {"Report our course to the bridge.", "The bridge has my report.", kConversationNode},
};
constexpr std::int16_t kCallBackLine = 4, kReportLine = 5;

Bytes navigator_conversation() {
  DialogueScriptBuilder script;
  for (std::int16_t number = 0; number < static_cast<std::int16_t>(std::size(kNavigatorLines));
       ++number) {
    const NavigatorLine& line = kNavigatorLines[number];
    script
        .line(kConversationNode, DialogueLinePlan(number)
                                     .text(line.text)
                                     .state(kLineOffered)
                                     .partner(-1)
                                     .next_node(line.next_node))
        .participants({kEveryParticipant})
        .replies({DialogueReplyPlan(line.reply)});
    if (number == kReportLine) script.scripts(report_scripts());
    if (number == kCallBackLine)
      script.scripts(one_group({message_request(kNavigator, kRequestedConversation,
                                                kConversationNode, kConversationScreen)}));
  }
  return script.end().bytes();
}

Bytes requested_conversation() {
  DialogueScriptBuilder script;
  script
      .line(kConversationNode, DialogueLinePlan(0)
                                   .text("You called?")
                                   .state(kLineOffered)
                                   .partner(-1)
                                   .next_node(kEndsTalk))
      .participants({kEveryParticipant})
      .replies({DialogueReplyPlan("Back at my post.")})
      .end();
  return script.bytes();
}

// The backdrop: a dark room with a console along its bottom, under the
// lower half of the palette.
Bytes backdrop_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x)
      bytes.push_back(static_cast<std::uint8_t>(y >= 380 ? 6 : 2 + (x / 80 + y / 60) % 2));
  return bytes;
}

void lay_out_crew_group(InstallFiles& files) {
  LocationPlan plan;
  plan.info.resize(kCrewGroup + 1);
  files.add_resource(scene_info_name(kScreensLocation), scene_info(plan.info));
  files.add_resource(scene_index_name(kScreensLocation), scene_index({kCrewGroup}));
  files.add_resource(scene_objects_name(kScreensLocation, kCrewGroup),
                     scene_object_list({kNavigator}));
}

}  // namespace

void lay_out_crew_talk(InstallFiles& files) {
  put_texts(kConversationScreenTexts);
  put_texts(kBridgeQuestionTexts);
  put_hub_hot_spot({.index = kCrewHotSpot, .label = "Crew", .x = 60, .y = 240, .width = 140,
                    .height = 60, .action = kChoosePartnerAction});
  lay_out_crew_group(files);
  files.add_resource("10003.OBJ", navigator_description());
  files.add_resource("D8_1.DLG", navigator_conversation());
  files.add_resource("D95_9.DLG", requested_conversation());
  files.add_resource("CREWTALK.PAL", backdrop_palette_and_background());
  files.add_resource("CONSOLE.SPR",
                     placed_sprite_file(320, 380, 200, 40, {Bytes(200 * 40, 20)}));
  files.add_resource("CREW.SPR", navigator_speaker_sprite_file());
  // The narrator's portrait: numbered text 4 names its file.
  files.add_resource("NARRATP.SPR", portrait_sprite_file(kNarratorCoat));
}
