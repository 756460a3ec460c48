// Object state saves: what commit keeps of an object in the record pool, by
// its change word, and how a freshly made object gets it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/record_pool_test.h"

namespace {

// Commits objects to the record pool and checks the bytes kept there, then restores them into a
// fresh object of the same id and checks what came back. A test writes the change word, commits,
// finds the record by id and kind, and compares it with a layout table. The pool and the guest
// clock are shared by the steps of a test, so tables that reuse an id empty the pool before each
// case, and timer tests set the clock before the commit and again before the restore. The trigger
// tests add script lists to the same objects.
constexpr std::int32_t kSavedId = 0x10001;

// The saved layouts written out again, as the saved games hold them: a save's
// bytes at `save` hold the object's bytes at `object`.
struct SavedField {
  // Byte offsets into the two records and a length: {16, 4, 4} says that object bytes 4 to 7 lie
  // at save bytes 16 to 19.
  std::uint32_t save, object, bytes;
};
// Save byte 21 belongs to no field, so it is expected to be zero. The last field ends at 28 + 24 =
// 52, the size of the whole save.
constexpr SavedField kShortLayout[] = {{16, 4, 4}, {20, 8, 1}, {22, 10, 6}, {28, 16, 24}};
// The gaps at 63, 206, 216 to 219 and 222 are expected to be zero. Bytes 224 to 227 are missing
// here because they hold the time left, which is computed at the commit and not copied from the
// object.
constexpr SavedField kFullLayout[] = {
    {16, 4, 4},   {20, 8, 1},     {22, 10, 6},   {28, 16, 32},  {60, 48, 3},
    {64, 52, 4},  {68, 56, 4},    {72, 60, 6},   {78, 72, 20},  {98, 92, 100},
    {198, 192, 2}, {200, 196, 4}, {204, 200, 2}, {208, 204, 4}, {212, 208, 4},
    {220, 240, 2},
};

// Where both saves hold the flag word, and the full save the name.
constexpr std::uint32_t kSavedFlags = 16;
// Must agree with the {78, 72, 20} row of the full layout.
constexpr std::uint32_t kSavedName = 78;
// Differs from the flags that the byte pattern gives an object, so a save holding this value was
// written after the flags changed.
constexpr std::uint32_t kNewFlags = 0x8060;

// Supplies the two kinds of object a round trip needs: a patterned one to save from, and one
// filled with a single byte to restore into, where each byte the restore touches stands out.
class ObjectStateSaves : public PoolTest {
 protected:
  // An object whose every byte but the id, the companion and the script
  // lists differs from its neighbours, and whose name and conversation
  // name fill their fields without a terminator.
  std::uint32_t patterned_object(std::int32_t id, std::uint8_t seed = 1) {
    const std::uint32_t object = make_object(id);
    // Starts at 4 to keep the id. A step of 7 has no common factor with 256, so values repeat only
    // after 256 bytes: byte 4 is 1 + 28 = 29 and byte 5 is 36, and a field copied one byte off
    // shows up.
    for (std::uint32_t at = 4; at < kObjectRecordBytes; ++at)
      wr8(object + at, static_cast<std::uint8_t>(seed + at * 7));
    // One run covers both fields because the conversation name follows the name directly (72 + 20
    // = 92). The name's last byte is 'T' and the next field goes on with 'U', so a copy that runs
    // past the name is visible.
    for (std::uint32_t at = 0; at < kObjectNameBytes + kObjectConversationBytes; ++at)
      wr8(object + kObjectName + at, static_cast<std::uint8_t>('A' + at % 26));
    // Has to follow the fill: the pattern would otherwise stand here as an address, and the commit
    // looks at the companion's flags through it.
    wr32(object + kObjectCompanion, 0);
    for (std::uint32_t list = 0; list < kObjectActionKinds; ++list)
      wr32(object + kObjectScripts + 4 * list, 0);
    // Objects saved without the commit helper start with no change marked.
    wr32(object + kObjectChanges, 0);
    return object;
  }
  // An object of `id` whose bytes are all `fill`, but for the id, no
  // companion and no script lists.
  std::uint32_t filled_object(std::int32_t id, std::uint8_t fill) {
    const std::uint32_t object = make_object(id);
    // The change word takes the fill too and is not reset here, so a restore into a 0xEE object
    // must clear it itself.
    for (std::uint32_t at = 4; at < kObjectRecordBytes; ++at) wr8(object + at, fill);
    wr32(object + kObjectCompanion, 0);
    for (std::uint32_t list = 0; list < kObjectActionKinds; ++list)
      wr32(object + kObjectScripts + 4 * list, 0);
    return object;
  }
  static std::uint32_t commit(std::uint32_t object, std::uint32_t changes) {
    // The word is set just before the call because the commit reads it to choose the saves and
    // then clears it.
    wr32(object + kObjectChanges, changes);
    return game_call<GameFn::object_commit_changes>(object);
  }
  static std::uint32_t save_of(std::int32_t id, PoolKind kind) {
    return game_call<GameFn::record_pool_find>(id, static_cast<std::int32_t>(kind));
  }
  // Drops the pool by zeroing its two head words; the records stay in memory but can no longer be
  // found. Without this, a table case would refresh the save of the case before it.
  static void forget_pool() {
    wr32(kPoolRecords, 0);
    wr32(kPoolBlocks, 0);
  }
  // The save's bytes as the layout makes them of the object's.
  static Bytes expected_save(std::uint32_t object, PoolKind kind,
                             std::span<const SavedField> layout) {
    // Starting from zeros makes the comparison cover the gaps between fields as well as the
    // fields.
    Bytes bytes(pool_record_bytes(kind), 0);
    // A record begins with the object's id at 0 and its kind at 4.
    const Bytes header = FieldBytes(16).set(0, 4, rd32(object)).set(4, 4, static_cast<int>(kind)).bytes();
    std::copy(header.begin(), header.end(), bytes.begin());
    // Reads the object at the time of the call, so the saved fields must not change between the
    // commit and this call.
    for (const SavedField& field : layout)
      for (std::uint32_t i = 0; i < field.bytes; ++i)
        bytes[field.save + i] = rd8(object + field.object + i);
    return bytes;
  }
};

// The kinds are 1 for a short save, 2 for a full one, 4 for the companion and 32 for the triggers.
// Bit 0x02 chooses the full save and 0x20 adds the triggers, while the companion is saved by its
// own flag, whatever the change word says. Ids below 16 get no save and keep their change word.
TEST_F(ObjectStateSaves, CommitSavesByTheChangeWordAndClearsIt) {
  const struct {
    const char* what;
    std::int32_t id;
    // Empty and 0 differ: empty means no earlier commit, while 0 means one that left a short save
    // behind.
    std::optional<std::uint32_t> earlier;  // the change word of an earlier commit
    std::uint32_t changes;
    bool companion_changed;
    std::vector<std::int32_t> kinds;
    std::uint32_t changes_after;
  } cases[] = {
      {"a character changes nothing", 15, std::nullopt, 0x23, true, {}, 0x23},
      {"nor does an id below 0", -1, std::nullopt, 0x02, false, {}, 0x02},
      {"an unchanged object gets a short save", 16, std::nullopt, 0, false, {1}, 0},
      {"an action's mark", kSavedId, std::nullopt, 0x01, false, {1}, 0},
      {"0x02 makes a full save", kSavedId, std::nullopt, 0x02, false, {2}, 0},
      {"which drops the short one", kSavedId, 0x00, 0x02, false, {2}, 0},
      {"and is refreshed later without 0x02", kSavedId, 0x02, 0x01, false, {2}, 0},
      {"0x20 saves the triggers", kSavedId, std::nullopt, 0x20, false, {1, 32}, 0},
      {"a changed companion is saved", kSavedId, std::nullopt, 0, true, {1, 4}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    forget_pool();
    const std::uint32_t object = patterned_object(c.id);
    const std::uint32_t companion = fixture_block(kCompanionBytes);
    wr32(object + kObjectCompanion, companion);
    // Comes before the new flags are written, so the earlier save holds the old ones and the check
    // below can tell a refreshed save from a stale one.
    if (c.earlier) commit(object, *c.earlier);
    wr32(object + kObjectFlags, kNewFlags);
    // The value 4 marks the companion as changed.
    const std::uint32_t companion_flags = c.companion_changed ? 4 : 0;
    wr32(companion + kCompanionFlags, companion_flags);

    // The object is the answer even for the ids that get no save.
    EXPECT_EQ(commit(object, c.changes), object);

    EXPECT_EQ(kinds_of(c.id), c.kinds);
    EXPECT_EQ(rd32(object + kObjectChanges), c.changes_after);
    if (!c.kinds.empty()) {
      // The first kind in each list that is not empty is the state save, short or full, and both
      // keep the flags at the same offset.
      const std::uint32_t save = save_of(c.id, static_cast<PoolKind>(c.kinds[0]));
      EXPECT_EQ(rd32(save + kSavedFlags), kNewFlags) << "made or refreshed";
      EXPECT_EQ(rd32(companion + kCompanionFlags), 0u);
    } else {
      // An id that is refused keeps the companion's mark as well: the character's 4 is still 4.
      EXPECT_EQ(rd32(companion + kCompanionFlags), companion_flags);
    }
    // With bit 0x20 and empty script lists, the object under kSavedId still gets a trigger record,
    // whose chain of items is empty.
    if ((c.changes & 0x20) != 0) {
      EXPECT_EQ(rd32(save_of(c.id, PoolKind::trigger_save) + kTriggerSaveItems), 0u)
          << "no trigger consulted: an empty save";
    }
  }
}

// Checks both directions against the same layout: the save byte by byte including its gaps, then a
// restored object byte by byte including all that a short save leaves alone.
TEST_F(ObjectStateSaves, AShortSaveHoldsTheFlagsStateAndPlacesInTheirWidths) {
  const std::uint32_t object = patterned_object(kSavedId);
  commit(object, 0);
  const std::uint32_t save = save_of(kSavedId, PoolKind::short_save);
  EXPECT_EQ(peek_bytes(save, 52), expected_save(object, PoolKind::short_save, kShortLayout));

  // Back into an object made afresh: the saved fields and nothing else.
  const std::uint32_t fresh = filled_object(kSavedId, 0xEE);
  // Taken from the fresh object, so a byte restored outside the layout fails the comparison.
  Bytes expected = peek_bytes(fresh, kObjectRecordBytes);
  for (const SavedField& field : kShortLayout)
    for (std::uint32_t i = 0; i < field.bytes; ++i)
      expected[field.object + i] = rd8(object + field.object + i);
  for (std::uint32_t i = 0; i < 4; ++i) expected[kObjectChanges + i] = 0;
  // Set after the expected bytes are taken, with a nonzero value so that the clearing can be seen.
  wr32(fresh + kObjectChanges, 0x21);
  EXPECT_EQ(game_call<GameFn::object_restore_state>(fresh), fresh);
  EXPECT_EQ(peek_bytes(fresh, kObjectRecordBytes), expected);
}

// The clock is 1000 and the object is due at 1100, so the save keeps 100. Restored at clock 70000,
// the object is due at 70100.
TEST_F(ObjectStateSaves, AFullSaveHoldsNearlyTheWholeObjectWithItsNameCutToTheField) {
  set_clock(1000);
  const std::uint32_t object = patterned_object(kSavedId);
  wr32(object + kObjectTime, 1100);
  commit(object, 0x02);
  const std::uint32_t save = save_of(kSavedId, PoolKind::full_save);

  Bytes expected = expected_save(object, PoolKind::full_save, kFullLayout);
  // Byte 97 is the last of the name field; the 'T' there gives way to the terminator.
  expected[78 + 19] = 0;  // 19 characters of the name and its terminator
  // One byte is enough: the value is stored low byte first and the other three are zero already.
  expected[224] = 100;    // the time left
  EXPECT_EQ(peek_bytes(save, 228), expected);
  EXPECT_EQ(peek_text(save + kSavedName), "ABCDEFGHIJKLMNOPQRS");

  // A save read from a saved game may hold a name without its end: it comes
  // back cut to its field.
  for (std::uint32_t i = 0; i < 20; ++i) wr8(save + kSavedName + i, 'z');
  set_clock(70000);
  const std::uint32_t fresh = filled_object(kSavedId, 0xEE);
  Bytes restored = peek_bytes(fresh, kObjectRecordBytes);
  for (const SavedField& field : kFullLayout)
    for (std::uint32_t i = 0; i < field.bytes; ++i)
      restored[field.object + i] = rd8(save + field.save + i);
  restored[kObjectName + 19] = 0;
  const Bytes due = FieldBytes(4).set(0, 4, 70100).bytes();
  // The due time goes in after the layout loop so that it has the last word on those four bytes.
  std::copy(due.begin(), due.end(), restored.begin() + kObjectTime);
  for (std::uint32_t i = 0; i < 4; ++i) restored[kObjectChanges + i] = 0;

  game_call<GameFn::object_restore_state>(fresh);

  EXPECT_EQ(peek_bytes(fresh, kObjectRecordBytes), restored);
  EXPECT_EQ(peek_text(fresh + kObjectName), std::string(19, 'z'));
  // Compared by length because the pattern fills this field without a terminator, and unlike the
  // name it is not cut.
  EXPECT_EQ(peek_bytes(fresh + kObjectConversation, 100), peek_bytes(object + kObjectConversation, 100))
      << "the conversation name travels as its 100 bytes";
}

// The time left is due minus clock in 32 bits and is added to the new clock with the same wrap. In
// the second row 0x10 - 0xFFFFFFF0 gives 0x20, and 0x7FFFFFF0 + 0x20 gives 0x80000010. In the
// third, 5 - 10 is -5, so at clock 20 the time is 15: an overdue timer stays overdue by the same
// amount.
TEST_F(ObjectStateSaves, ATimerKeepsTheTimeItHadLeftAcrossARestoreAtAnotherClock) {
  const struct {
    std::uint32_t due, clock_at_commit, clock_at_restore, due_after;
  } cases[] = {
      {1100, 1000, 5000, 5100},
      {0x10, 0xFFFFFFF0, 0x7FFFFFF0, 0x80000010},  // the clock wrapped before the save
      {5, 10, 20, 15},                             // overdue by 5
      {0x7FFFFFFF, 0x80000000, 0, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.due << " at " << c.clock_at_commit);
    forget_pool();
    set_clock(c.clock_at_commit);
    const std::uint32_t object = patterned_object(kSavedId);
    wr32(object + kObjectTime, c.due);
    commit(object, 0x02);
    // The clock moves between commit and restore; with one clock for both, a save of the absolute
    // due time would pass as well.
    set_clock(c.clock_at_restore);
    const std::uint32_t fresh = filled_object(kSavedId, 0);
    game_call<GameFn::object_restore_state>(fresh);
    EXPECT_EQ(rd32(fresh + kObjectTime), c.due_after);
  }
}

// At clock 500 the crossing time 507 has 7 left and its copy 509 has 9. The save holds the 9
// first, at 28, and the 7 at 32. The restore must swap them back, which two different values make
// visible.
TEST_F(ObjectStateSaves, TheCompanionsTimesAreSavedCrossedAndComeBackInTheirPlaces) {
  set_clock(500);
  const std::uint32_t object = patterned_object(kSavedId);
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr32(object + kObjectCompanion, companion);
  // The fill comes first, since it also covers the two times and the flags set after it.
  for (std::uint32_t at = 0; at < kCompanionBytes; ++at) wr8(companion + at, 0x40 + at);
  wr32(companion + kCompanionCrossingTime, 507);
  wr32(companion + kCompanionCrossingTimeCopy, 509);
  wr32(companion + kCompanionFlags, 4);

  // Called directly, without a commit: for a companion marked as changed this call makes the save,
  // clears the mark and answers the companion.
  EXPECT_EQ(game_call<GameFn::object_ext4_get>(object), companion);

  const std::uint32_t save = save_of(kSavedId, PoolKind::companion_save);
  ASSERT_NE(save, 0u);
  // Companion bytes 4 to 12 lie in one run at 16 to 24, cut into fields of 2, 4 and 3 bytes; the
  // value 0x4544 is byte 4 (0x44) followed by byte 5 (0x45).
  const Bytes expected = FieldBytes(36)
                             .set(0, 4, kSavedId)
                             .set(4, 4, 4)
                             .set(16, 2, 0x4544)
                             .set(18, 4, 0x49484746)
                             .set(22, 3, 0x4C4B4A)
                             .set(28, 4, 9)  // companion +32's
                             .set(32, 4, 7)
                             .bytes();
  EXPECT_EQ(peek_bytes(save, 36), expected);
  EXPECT_EQ(rd32(companion + kCompanionFlags), 0u);

  set_clock(9000);
  const std::uint32_t fresh = filled_object(kSavedId, 0);
  const std::uint32_t fresh_companion = fixture_block(kCompanionBytes);
  wr32(fresh + kObjectCompanion, fresh_companion);
  for (std::uint32_t at = 0; at < kCompanionBytes; ++at) wr8(fresh_companion + at, 0xEE);
  Bytes restored(kCompanionBytes, 0xEE);
  // Nine bytes return to their places. Bytes 0 to 3 and those from 13 up to the crossing time are
  // not saved and keep the 0xEE.
  for (std::uint32_t at = 4; at < 13; ++at) restored[at] = static_cast<std::uint8_t>(0x40 + at);
  // 9000 + 7 and 9000 + 9, each under the time it came from; the word after them is expected to be
  // zero.
  const Bytes times = FieldBytes(12).set(0, 4, 9007).set(4, 4, 9009).set(8, 4, 0).bytes();
  std::copy(times.begin(), times.end(), restored.begin() + kCompanionCrossingTime);

  game_call<GameFn::object_restore_companion>(fresh);

  EXPECT_EQ(peek_bytes(fresh_companion, kCompanionBytes), restored);
}

// Without a companion the save answers its own argument, object or zero, and the restore returns
// quietly. The empty pool shows that no record was made on the way.
TEST_F(ObjectStateSaves, TheCompanionSaveAsksForACompanion) {
  const std::uint32_t object = patterned_object(kSavedId);
  EXPECT_EQ(game_call<GameFn::object_ext4_get>(object), object);
  EXPECT_EQ(game_call<GameFn::object_ext4_get>(0u), 0u);
  game_call<GameFn::object_restore_companion>(0u);
  game_call<GameFn::object_restore_companion>(object);
  EXPECT_TRUE(pool_records().empty());
}

TEST_F(ObjectStateSaves, RestoringAnObjectWithoutSavesOnlyClearsItsChangeWord) {
  const std::uint32_t object = patterned_object(kSavedId);
  // Puts a full save of a neighbouring id in the pool, so a lookup that ignored the id would
  // overwrite the object.
  commit(patterned_object(kSavedId + 1), 0x02);  // another object's save
  wr32(object + kObjectChanges, 0x23);
  Bytes expected = peek_bytes(object, kObjectRecordBytes);
  for (std::uint32_t i = 0; i < 4; ++i) expected[kObjectChanges + i] = 0;

  EXPECT_EQ(game_call<GameFn::object_restore_state>(object), object);

  EXPECT_EQ(peek_bytes(object, kObjectRecordBytes), expected);
  // Called one by one, the two restores must also leave an object without saves as it is, and
  // accept a null object.
  game_call<GameFn::object_restore_short>(object);
  game_call<GameFn::object_restore_full>(object);
  game_call<GameFn::object_restore_short>(0u);
  game_call<GameFn::object_restore_full>(0u);
  EXPECT_EQ(peek_bytes(object, kObjectRecordBytes), expected);
}

// A companion or trigger record alone does not count as a state save, and a state save does not
// count as a trigger save. The last id has no record at all.
TEST_F(ObjectStateSaves, AnIdHasAStateSaveWithAShortOrAFullSave) {
  const std::uint32_t short_saved = patterned_object(0x20001);
  const std::uint32_t full_saved = patterned_object(0x20002);
  commit(short_saved, 0);
  commit(full_saved, 0x02);
  add_record(0x20003, PoolKind::companion_save);
  add_record(0x20004, PoolKind::trigger_save);
  const struct {
    std::int32_t id;
    std::uint32_t state, triggers;
  } cases[] = {
      {0x20001, 1, 0}, {0x20002, 1, 0}, {0x20003, 0, 0}, {0x20004, 0, 1}, {0x20005, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The answer is al; the rest of eax means nothing.
    EXPECT_EQ(game_call<GameFn::object_has_state_save>(c.id) & 0xFF, c.state);
    EXPECT_EQ(game_call<GameFn::object_has_trigger_save>(c.id) & 0xFF, c.triggers);
  }
}

// Triggers of an object's four script lists, made as the parser makes them.
class TriggerStateSaves : public ObjectStateSaves {
 protected:
  // The list and the key together identify a trigger: the same key may occur in several lists. The
  // key, uses and mode are signed.
  struct TriggerState {
    std::uint32_t list;
    std::int8_t key;
    std::int16_t uses;
    std::int8_t mode;
    bool counted;
  };
  // Triggers in the lists of `object`, each in an entry of its own; an entry
  // without a trigger is put before each list's first.
  std::vector<std::uint32_t> add_triggers(std::uint32_t object,
                                          const std::vector<TriggerState>& states) {
    std::vector<std::uint32_t> triggers;
    for (const TriggerState& state : states) {
      const std::uint32_t trigger = make_trigger();
      set_state(trigger, state);
      const std::uint32_t list = object + kObjectScripts + 4 * state.list;
      // The leading entry has a zero trigger address, so code that walks the list has to skip it
      // before reading any trigger field.
      if (rd32(list) == 0) wr32(list, make_list({make_entry(0, {})}));
      // The list's address is taken from the append's answer and stored back in the object.
      wr32(list, game_call<GameFn::list_append>(rd32(list), make_entry(trigger, {})));
      triggers.push_back(trigger);
    }
    // In the order of the given states, so a test can match each trigger to its row by index.
    return triggers;
  }
  static void set_state(std::uint32_t trigger, const TriggerState& state) {
    wr8(trigger + kTriggerKey, static_cast<std::uint8_t>(state.key));
    wr16(trigger + kTriggerUses, static_cast<std::uint16_t>(state.uses));
    wr8(trigger + kTriggerCounterMode, static_cast<std::uint8_t>(state.mode));
    wr8(trigger + kTriggerCounted, state.counted ? 1 : 0);
  }
  // The items of the object's trigger save, from the chain's head: list,
  // key, uses and mode.
  static std::vector<std::vector<std::int32_t>> items_of(std::int32_t id) {
    std::vector<std::vector<std::int32_t>> items;
    // Follows the chain to a zero link, so the result shows the order of the items as well as
    // their values.
    for (std::uint32_t item = rd32(save_of(id, PoolKind::trigger_save) + kTriggerSaveItems);
         item != 0; item = rd32(item + kTriggerItemNext))
      items.push_back({rds32(item + kTriggerItemList), rds32(item + kTriggerItemKey),
                       rds32(item + kTriggerItemUses), rds32(item + kTriggerItemCounterMode)});
    return items;
  }
};

// The lists are walked from 0 upwards and each new item goes to the head of the chain, so list 2's
// item comes first and list 0's last. The trigger with key 6 was not counted and gets no item.
TEST_F(TriggerStateSaves, TheConsultedTriggersAreSavedByListAndKeyNewestFirst) {
  const std::uint32_t object = patterned_object(kSavedId);
  const std::vector<std::uint32_t> triggers = add_triggers(
      object, {{1, 5, 3, 1, true},
               {1, 6, 9, 0, false},  // never consulted: not saved
               {2, 5, -1, -1, true},  // the same key in another list
               {0, -128, 0x7FFF, 2, true}});
  // Clears what was printed while the lists were built.
  g_service_fakes = {};

  commit(object, 0x20);

  EXPECT_EQ(items_of(kSavedId), (std::vector<std::vector<std::int32_t>>{
                               {2, 5, -1, -1}, {1, 5, 3, 1}, {0, -128, 0x7FFF, 2}}));
  const auto id = static_cast<std::uint32_t>(kSavedId);
  // One line for the object and then one for each saved trigger in walking order, not in chain
  // order. The key -128 is widened with its sign to 0xFFFFFF80.
  const std::vector<std::vector<std::uint32_t>> lines = {
      {0x500E14, id}, {0x500E44, id, 0xFFFFFF80}, {0x500E44, id, 5}, {0x500E44, id, 5}};
  std::vector<std::vector<std::uint32_t>> trigger_lines;
  for (const auto& line : g_service_fakes.prints)
    if (line[0] == 0x500E14 || line[0] == 0x500E44) trigger_lines.push_back(line);
  EXPECT_EQ(trigger_lines, lines);

  // A later commit refreshes the items in place.
  const std::uint32_t save = save_of(kSavedId, PoolKind::trigger_save);
  const std::uint32_t first_item = rd32(save + kTriggerSaveItems);
  // Same list and key with new uses and mode, so the existing item is found and updated: the head
  // address stays and no fourth item appears.
  set_state(triggers[0], {1, 5, 2, 0, true});
  commit(object, 0x20);
  EXPECT_EQ(items_of(kSavedId), (std::vector<std::vector<std::int32_t>>{
                               {2, 5, -1, -1}, {1, 5, 2, 0}, {0, -128, 0x7FFF, 2}}));
  EXPECT_EQ(rd32(save + kTriggerSaveItems), first_item);
  EXPECT_EQ(kinds_of(kSavedId), (std::vector<std::int32_t>{1, 32}));

  // The key comes before the list in this call. The item for key 5 of list 1 is second in the
  // chain, reached through the link at the start of the first.
  EXPECT_EQ(game_call<GameFn::trigger_save_find_item>(save, 5, 1), rd32(first_item));
  EXPECT_EQ(game_call<GameFn::trigger_save_find_item>(save, 5, 3), 0u);
  EXPECT_EQ(game_call<GameFn::trigger_save_find_item>(save, 6, 1), 0u);
}

// An item is applied where both list and key match. The first two triggers get 3, 1 and -1, -1;
// key 6 has no item, and key 7 was saved for list 3 but stands in list 0, so both keep their 9s.
TEST_F(TriggerStateSaves, FreshlyParsedTriggersGetTheirCountersAndModesBack) {
  const std::uint32_t object = patterned_object(kSavedId);
  add_triggers(object, {{1, 5, 3, 1, true}, {2, 5, -1, -1, true}, {3, 7, 4, 2, true}});
  commit(object, 0x20);

  const std::uint32_t fresh = filled_object(kSavedId, 0);
  // Parsed afresh: not consulted yet, but for one; one trigger without an
  // item, and one whose key is saved for another list.
  const std::vector<std::uint32_t> triggers = add_triggers(
      fresh, {{1, 5, 9, 9, false}, {2, 5, 9, 9, true}, {1, 6, 9, 9, false}, {0, 7, 9, 9, false}});
  g_service_fakes = {};

  game_call<GameFn::object_restore_triggers>(fresh);

  // Uses, mode and counted. The counted mark is not restored: the second trigger keeps the 1 it
  // was made with, and the first keeps its 0.
  const std::vector<std::vector<std::int32_t>> states = {
      {3, 1, 0}, {-1, -1, 1}, {9, 9, 0}, {9, 9, 0}};
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((std::vector<std::int32_t>{rds16(triggers[i] + kTriggerUses),
                                         rds8(triggers[i] + kTriggerCounterMode),
                                         rd8(triggers[i] + kTriggerCounted)}),
              states[i]);
  }
  const auto id = static_cast<std::uint32_t>(kSavedId);
  // Two lines for the two restored triggers; those without an item print nothing.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x500E7F, id, 5}, {0x500E7F, id, 5}}));

  // Without a trigger save nothing is read.
  const std::uint32_t unsaved = filled_object(kSavedId + 1, 0);
  const std::uint32_t trigger = add_triggers(unsaved, {{1, 5, 9, 9, false}})[0];
  game_call<GameFn::object_restore_triggers>(unsaved);
  EXPECT_EQ(rds16(trigger + kTriggerUses), 9);
}

}  // namespace
