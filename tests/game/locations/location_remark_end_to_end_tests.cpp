// A location's remark from loose files of a temporary game root: the
// location's text block is loaded with the location, the current entry takes
// its interval from the block, and when the remark is due with four objects
// placed the remark timer runs the game's remark command, whose line the
// conversation window shows. The windows, the voice names and the speakers'
// lookup are fakes; the heap is a guarded one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/location_remarks.h"
#include "game/locations/location_text_block.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::int32_t kRemarkLocation = 3;
constexpr std::uint32_t kRemarkRecords = 0x00A00000;
constexpr std::uint32_t kRemarkVoice = 0x00A0F000;
constexpr std::uint32_t kRemarkClockNow = 40000;

// SetUp lays out the guest records and the fakes, add_location writes the files that location_load
// reads, and place_four links objects into the location's record. The last writes through
// current_location(), so it relies on the record SetUp installs.
class RemarkEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    heap_.install(shell_heap_fake_bindings());
    reset_shell_heap_fakes(true);
    // The name formats take the location's number, so for location 3 the text block is looked up
    // as L3.TXT.
    poke_text(kSpotTableNameFormat, "L%d.SPT");
    poke_text(kTextBlockNameFormat, "L%d.TXT");
    poke_text(kSceneInfoNameFormat, "L%d.INF");
    poke_text(kSceneIndexNameFormat, "L%d.IDX");
    poke_text(kSceneObjectsNameFormat, "L%dS%d.OBL");
    for (const std::uint32_t end_text :
         {kTextBlockEndInEntry, kTextBlockEndAtNumber, kTextBlockEndInSection})
      poke_text(end_text, "END");
    poke_text(kLocationRemarkCommand, "!");
    poke_text(kRemarkVoice, "H2_3_0_8");

    // One zeroed range holds all the records: the objects at 0x400 to 0x1000, the location at
    // 0x2000 and the speaker names from 0x3000. The voice name at 0xF000 lies beyond the range.
    guest_zero_range(kRemarkRecords, 0x4000);
    const char* names[] = {"Ann", "Bob", "Cid", "Dee"};
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::uint32_t name = kRemarkRecords + 0x3000 + 8 * i;
      poke_text(name, names[i]);
      // A speaker entry is eight bytes, the name's address and then the speaker's number. Numbers
      // start at 1, so Bob is 2 and Dee is 4, matching the object ids that place_four uses.
      wr32(kLocationSpeakerTable + 8 * i, name);
      wr32(kLocationSpeakerTable + 8 * i + 4, i + 1);
    }
    const std::uint32_t location = kRemarkRecords + 0x2000;
    wr32(kCurrentLocation, location);
    wr32(location + kLocationNumber, kRemarkLocation);

    for (const GameFn neighbour : {GameFn::sound_set_volume, GameFn::run_modal_dialog})
      neighbours_.fake(neighbour, 2, [](const RecordedCall&) { return 0u; });
    neighbours_.fake(GameFn::dialogue_voice_name, 5,
                     [](const RecordedCall&) { return kRemarkVoice; });
    neighbours_.fake(GameFn::open_conversation_window, 6,
                     [](const RecordedCall& call) { return call.arguments[0]; });
    neighbours_.fake(GameFn::close_conversation_window, 2,
                     [](const RecordedCall& call) { return call.arguments[0]; });
    // The lookup reads objects_ when it is called, so objects placed after SetUp are found; an
    // unknown id gives 0.
    neighbours_.fake(GameFn::object_resolve, 1, [this](const RecordedCall& call) {
      const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
      return found != objects_.end() ? found->second : 0u;
    });
  }

  void add_location(const std::string& texts) {
    LocationPlan plan;
    plan.texts = texts;
    plan.info.resize(1);
    plan.index = {0};
    plan.objects[0] = {};
    for (const auto& [name, bytes] : location_resources(kRemarkLocation, plan))
      add_loose_file("hd/GAME/" + name, name, 0x40, bytes);
  }

  // Characters 1 to 4 (flag 0x20), placed in the location.
  void place_four() {
    // The list starts as 0, the empty list, and each append returns the head to pass on to the
    // next one.
    std::uint32_t list = 0;
    for (std::int32_t id = 1; id <= 4; ++id) {
      const std::uint32_t object = kRemarkRecords + 0x400 * static_cast<std::uint32_t>(id);
      wr32(object + kObjectId, static_cast<std::uint32_t>(id));
      wr8(object + kObjectFlags, 0x20);
      wr32(object + kObjectX, 320);
      objects_[id] = object;
      list = game_call<GameFn::list_append>(list, object);
    }
    // The head goes into the third 32-bit word of the location's object lists.
    wr32(current_location() + kLocationObjectLists + 8, list);
  }

  GameFunctionFakes heap_;
  GameCallRecorder neighbours_;
  std::map<std::int32_t, std::uint32_t> objects_;
};

TEST_F(RemarkEndToEnd, ADueRemarkShowsAPlacedSpeakersLineFromTheLoadedBlock) {
  // Entry 7 and the first section of entry 8 are decoys: a wrong entry would give the interval 30
  // or Ann's line, a wrong section Bob's other line. Here '#' closes an entry and '~' parts its
  // sections.
  add_location("7\r\n30\r\nAnn, Not this entry\r\n#\r\n"
               "8\r\n20\r\nBob, Not this section\r\n~\r\nBob, Fine weather\r\nDee, Quite\r\n#\r\n"
               "END\r\n");
  ASSERT_NE(game_call<GameFn::location_load>(kRemarkLocation), 0u);
  ASSERT_NE(rd32(current_location() + kLocationTexts), 0u);
  place_four();
  // The second section, which a remark command without digit reads too.
  wr32(current_location() + kLocationTextValue, 2);

  // The clock has to be set before the entry, because choosing the entry computes the due time
  // from it: 40000 + 20 * 291 = 45820.
  wr32(kGameClock, kRemarkClockNow);
  game_call<GameFn::set_location_text_entry>(8, -1);
  EXPECT_EQ(kLocationRemarkInterval.get(), 20);
  const std::uint32_t due = kRemarkClockNow + 20 * 291;
  EXPECT_EQ(kLocationRemarkDue.get(), due);

  // At 45819 the timer must stay quiet; at 45820 exactly it must fire, so the due time itself
  // counts as due.
  wr32(kGameClock, due - 1);
  game_call<GameFn::location_remark_tick>();
  EXPECT_TRUE(neighbours_.calls_of(GameFn::open_conversation_window).empty());

  wr32(kGameClock, due);
  game_call<GameFn::location_remark_tick>();
  const std::vector<RecordedCall> windows = neighbours_.calls_of(GameFn::open_conversation_window);
  ASSERT_EQ(windows.size(), 1u);
  // Either Bob or Dee may be picked, since both have a line in the second section. The test
  // accepts both but ties the text to the speaker chosen.
  const std::map<std::int32_t, std::string> lines = {{2, "Fine weather"}, {4, "Quite"}};
  const auto speaker = static_cast<std::int32_t>(windows[0].arguments[4]);
  ASSERT_EQ(lines.count(speaker), 1u);
  EXPECT_EQ(peek_text(windows[0].arguments[3]), lines.at(speaker));
  EXPECT_EQ(windows[0].arguments[5], kRemarkVoice);
  const std::vector<RecordedCall> voices = neighbours_.calls_of(GameFn::dialogue_voice_name);
  ASSERT_EQ(voices.size(), 1u);
  // The last two arguments equal the section and the entry selected above, 2 and 8.
  EXPECT_EQ(voices[0].arguments, (std::vector<std::uint32_t>{'h', static_cast<std::uint32_t>(speaker),
                                                             kRemarkLocation, 2, 8}));
  // The timer is armed again from the clock at which it fired: 45820 + 5820 = 51640.
  EXPECT_EQ(kLocationRemarkDue.get(), due + 20 * 291);
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

}  // namespace
