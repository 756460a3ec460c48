// Sprites as objects: creation from sprite files with and without a "LIST"
// block and from none, bad files, attached and shared files, hiding, the
// sprite list and deletion, the linked record, the getters and the module's
// empty routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_test.h"

namespace {

// Runs the sprite routines through game_call on records in guest memory and checks what they leave
// behind: fields of the sprite, the order of the global list, and the calls recorded from
// neighbouring routines. Both create helpers put the new sprite at the head of the list, so
// sprites are listed in the reverse of their creation. Recorded calls and the list outlive one
// pass of a case loop, so the loops clear them or count from a mark taken just before the call
// under test. Routines that end the game run inside expect_game_end, and the fatal call is read
// afterwards.
constexpr std::uint32_t kDrawHandlerAddress = 0x426358;
// Creation and attaching report a bad file with different second words in the fatal call, so a
// test can tell which of the two routines refused the file.
constexpr std::uint32_t kBadCreatedFile = 0x4F1CBE;
constexpr std::uint32_t kBadAttachedFile = 0x4F1CCE;
// The value -1 as an unsigned word, as it is compared with the third word of a FatalCall.
constexpr std::uint32_t kNotFromReturnMinusOne = 0xFFFFFFFF;
// A sprite file that its caller loaded.
constexpr std::uint32_t kLoadedFile = 0x00A40000;

// Twelve bytes: a four-letter tag, the little-endian word 1 and a closing tag. The length matters
// only for files without a LIST block or with one in front; the script's start is worked out from
// what precedes it.
const Bytes kScript = {'F', 'R', 'M', 'E', 1, 0, 0, 0, 'E', 'N', 'D', ' '};

class SpriteObjects : public SpriteTest {
 protected:
  // The sprites of the list, head first.
  static std::vector<std::uint32_t> listed() {
    std::vector<std::uint32_t> sprites;
    // Follows the links until a zero one, so a test that reuses a record must first reset the head
    // or the record, or an old link could lead the walk round in a circle.
    for (std::uint32_t s = rd32(kSpriteListHead); s != 0; s = Sprite(s).next_sprite().get())
      sprites.push_back(s);
    return sprites;
  }
};

// Creation lets the script run one step so that the sprite has a frame to show, then restores the
// flags and the script position but keeps the frame size. The faked step changes all three, which
// makes the difference visible.
TEST_F(SpriteObjects, CreationReadsTheFileRunsOneStepAndPutsTheScriptBack) {
  // With three offsets the table starts at byte 24 and takes 3 * 4 bytes, so the script starts at
  // 24 + 12 = 36. Without the block the script follows the 12-byte header directly.
  const struct {
    const char* what;
    std::optional<std::vector<std::uint32_t>> offsets;
    std::uint32_t table_offset;  // 0: no table
    std::uint32_t script_offset;
  } cases[] = {
      {"with a LIST block", std::vector<std::uint32_t>{28, 0, 40}, 24, 36},
      {"without one", std::nullopt, 0, 12},
  };
  // A clock value other than zero shows that the next step time is taken from the clock, which
  // makes the new sprite's script due at once.
  wr32(kGameClock, 0x1234);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handlers_.clear();
    wr32(kSpriteListHead, kOtherSprite);
    const Sprite sprite(kSprite);
    // The record is used again by the second case, so the table, count and file left by the first
    // must not be there to satisfy the checks.
    guest_zero_range(kSprite, Sprite::kBytes);
    // The step shows the first frame and leaves the script elsewhere.
    on_script_step_ = [](std::uint32_t stepped) {
      // None of these three flags may survive creation: the check below expects kShown and nothing
      // else.
      Sprite(stepped).set_flags(Sprite::kScriptEnded | Sprite::kWaiting | Sprite::kScaled);
      Sprite(stepped).script_position().set(0x1111);
      Sprite(stepped).frame_width().set(33);
    };

    EXPECT_EQ(create(kSprite, "MAN.SPR", sprite_file(c.offsets, kScript), 1), kSprite);

    const std::uint32_t file = sprite.file().get();
    ASSERT_NE(file, 0u);
    // The name pointer lies at the load address plus the recorded load size, just past the loaded
    // bytes.
    EXPECT_EQ(sprite.file_name().get(), file + g_resource_blobs.loads.back().size);
    EXPECT_EQ(sprite.sequence_table().get(), c.table_offset == 0 ? 0 : file + c.table_offset);
    // The count is 3 although the middle offset is 0: an empty sequence still takes a number.
    EXPECT_EQ(sprite.sequence_count().get(), c.offsets ? 3 : 0);
    EXPECT_EQ(sprite.script_position().get(), file + c.script_offset);
    EXPECT_EQ(sprite.flags().get(), Sprite::kShown);
    EXPECT_EQ(sprite.frame_width().get(), 33) << "what the step set stays";
    EXPECT_EQ(calls_of(GameFn::sprite_run_script).back().arguments[0], kSprite);
    EXPECT_EQ(calls_of(GameFn::create_control).back().arguments,
              (std::vector<std::uint32_t>{kSprite, 0x58AA44, 0, 0, 0, 0}));
    EXPECT_EQ(created_control_flag_, 1u);
    EXPECT_EQ(calls_of(GameFn::control_set_layer).back().arguments[1], 0u);
    EXPECT_EQ(listed(), (std::vector<std::uint32_t>{kSprite, kOtherSprite}));
    // The starting point 320, 240 is also the one that sprite_set_position falls back to when a
    // coordinate is below 1.
    EXPECT_EQ(sprite.x().get(), 320);
    EXPECT_EQ(sprite.y().get(), 240);
    EXPECT_EQ(sprite.sequence().get(), -1);
    EXPECT_EQ(sprite.next_step_time().get(), 0x1234);
    EXPECT_EQ(handlers_, (std::vector<AddedHandler>{{kSprite, 8, kSprite, kDrawHandlerAddress}}));
  }
}

// Each file breaks one rule of the format, and each must end the game with the same single fatal
// call. The files are otherwise well formed where possible, so a case can't pass because of some
// other fault in its bytes.
TEST_F(SpriteObjects, ABadSpriteFileEndsTheGameBeforeItsScriptRuns) {
  Bytes wrong_tag = sprite_file(std::nullopt, kScript);
  wrong_tag[0] = 'X';
  Bytes count_past_the_end = sprite_file(std::vector<std::uint32_t>{28, 32}, {});
  // Byte 20 is the low byte of the count. Two offsets end the file at 24 + 2 * 4 = 32, while a
  // count of 3 would need 36 bytes.
  count_past_the_end[20] = 3;
  Bytes list_cut_short = sprite_file(std::vector<std::uint32_t>{}, {});
  // An empty LIST block ends at byte 24. Cutting the file to 20 bytes removes the count word
  // itself, so the count can't be read at all.
  list_cut_short.resize(20);
  const struct {
    const char* what;
    std::optional<Bytes> file;  // none: the resource is missing
  } cases[] = {
      {"a wrong tag", wrong_tag},
      {"a missing file", std::nullopt},
      {"a LIST count past the end", count_past_the_end},
      {"a LIST block cut short", list_cut_short},
      {"a file shorter than its header", Bytes{'T', 'R', 'P', 'S', 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fatal calls are compared as a whole list, so those of the case before have to go.
    g_service_fakes = {};
    // Without this the blob of an earlier case would still answer to the name, and the missing
    // file would be found.
    g_resource_blobs.blobs.clear();
    if (c.file) g_resource_blobs.blobs["BAD.SPR"] = *c.file;
    poke_text(kSprite + 0x800, "BAD.SPR");

    expect_game_end([] { game_call<GameFn::sprite_create>(kSprite, kSprite + 0x800, 0u); });

    EXPECT_EQ(g_service_fakes.fatals,
              (std::vector<FatalCall>{{1, kBadCreatedFile, kNotFromReturnMinusOne}}));
  }
  EXPECT_TRUE(calls_of(GameFn::sprite_run_script).empty());
}

TEST_F(SpriteObjects, ASpriteWithoutAFileOwnsNoneAndHasNoSequences) {
  const Sprite sprite(create_without_file(kSprite, 0));
  EXPECT_EQ(sprite.flags().get(), Sprite::kShown | Sprite::kFileNotOwned);
  EXPECT_TRUE(g_resource_blobs.loads.empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_run_script).empty());

  // A counter other than zero shows that asking for a sequence clears it even when the sequence is
  // refused. Number 0 is refused here because the sprite has no sequences, so the record is not
  // synced either.
  sprite.frame_counter().set(9);
  game_call<GameFn::sprite_set_sequence>(kSprite, 0);
  EXPECT_EQ(sprite.frame_counter().get(), 0);
  EXPECT_EQ(sprite.sequence().get(), -1);
  EXPECT_TRUE(calls_of(GameFn::sprite_sync_record).empty());
}

TEST_F(SpriteObjects, AnAttachedFileGivesItsTableAndScriptAndKeepsTheRest) {
  const Sprite sprite(create_without_file(kSprite));
  // A marker value: attaching must leave the name field alone, since it takes only the address of
  // the file.
  sprite.file_name().set(0x777);
  poke_bytes(kLoadedFile, sprite_file(std::vector<std::uint32_t>{20, 24}, kScript));

  game_call<GameFn::sprite_attach_file>(kSprite, kLoadedFile);

  EXPECT_EQ(sprite.file().get(), kLoadedFile);
  EXPECT_EQ(sprite.sequence_table().get(), kLoadedFile + 24);
  EXPECT_EQ(sprite.sequence_count().get(), 2);
  // Two offsets after byte 24 put the script at 24 + 2 * 4 = 32.
  EXPECT_EQ(sprite.script_position().get(), kLoadedFile + 32);
  EXPECT_EQ(sprite.file_name().get(), 0x777u);
  EXPECT_EQ(sprite.sequence().get(), -1);
  // The file stays the caller's: the sprite keeps kFileNotOwned although its file field is now
  // set.
  EXPECT_EQ(sprite.flags().get(), Sprite::kShown | Sprite::kFileNotOwned);

  // Spoils the tag of the file in place, so that the second call differs from the first, accepted
  // one in this byte alone.
  wr8(kLoadedFile, 'X');
  expect_game_end([] { game_call<GameFn::sprite_attach_file>(kSprite, kLoadedFile); });
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{1, kBadAttachedFile, kNotFromReturnMinusOne}}));
}

TEST_F(SpriteObjects, ASharedAnimationRunsTheSourcesScriptFromWhereItStands) {
  const Sprite source(
      create(kSprite, "MAN.SPR", sprite_file(std::vector<std::uint32_t>{28}, kScript)));
  source.sequence().set(0);
  // With one offset the script starts at byte 28. Position 30 lies past that, so a routine that
  // restarted the script instead of copying the position would fail.
  source.script_position().set(source.file().get() + 30);
  const Sprite sharing(create_without_file(kOtherSprite));

  game_call<GameFn::sprite_share_animation>(kOtherSprite, kSprite);

  // Only the first pair names its type; the braces after it take theirs from that one.
  for (const auto& [mine, theirs] :
       {std::pair{sharing.file().get(), source.file().get()},
        {sharing.file_name().get(), source.file_name().get()},
        {sharing.sequence_table().get(), source.sequence_table().get()},
        {sharing.script_position().get(), source.script_position().get()}})
    EXPECT_EQ(mine, theirs);
  EXPECT_EQ(sharing.sequence_count().get(), 1);
  EXPECT_EQ(sharing.sequence().get(), 0);
  // The sharing sprite points into the source's file without owning it, so the source, which
  // releases the file when deleted, has to outlive the sharing.
  EXPECT_EQ(sharing.flags().get(), Sprite::kShown | Sprite::kFileNotOwned);
}

TEST_F(SpriteObjects, HidingInvalidatesTheSpriteStopsItsSoundAndItsSequence) {
  for (const std::uint32_t sound : {0u, 0x00A50000u}) {
    SCOPED_TRACE(sound);
    const Sprite sprite(kSprite);
    sprite.flags().set(Sprite::kShown | Sprite::kScaled);
    sprite.control().flags().set(0x4);
    sprite.sound().set(sound);
    sprite.sequence().set(2);
    // Calls pile up over both passes, so the stop is counted from here: one more with a sound,
    // none with an empty slot.
    const std::size_t stops = calls_of(GameFn::sound_stop).size();

    game_call<GameFn::sprite_hide>(kSprite);

    EXPECT_EQ(sprite.flags().get(), Sprite::kScaled);
    // The bit 0x4 that was set before stays, and hiding adds 0x228.
    EXPECT_EQ(sprite.control().flags().get(), 0x22Cu);
    EXPECT_EQ(first_words(calls_of(GameFn::invalidate_control).back(), 4),
              (std::vector<std::uint32_t>{kSprite, 4, kSprite + 32, 1}));
    EXPECT_EQ(calls_of(GameFn::sound_stop).size(), stops + (sound != 0 ? 1 : 0));
    EXPECT_EQ(sprite.sound().get(), sound) << "the entry stays";
    EXPECT_EQ(sprite.sequence().get(), -1);
  }
}

TEST_F(SpriteObjects, DeletingUnlinksReleasesWhatTheSpriteOwnsAndFreesNothingOfIt) {
  const struct {
    const char* what;
    bool owns_file;
    std::uint32_t sound, buffer;
  } cases[] = {
      {"owned file, sound and decode buffer", true, 0x00A50000, 0x00A60000},
      {"nothing of its own", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_resource_blobs.blobs["MAN.SPR"] = sprite_file(std::nullopt, kScript);
    wr32(kSpriteListHead, 0);
    // Each creation goes to the head, so this order gives the list other, sprite, third. The
    // deleted sprite stands in the middle, and unlinking has to join its two neighbours.
    for (const std::uint32_t memory : {kThirdSprite, kSprite, kOtherSprite}) {
      guest_zero_range(memory, Sprite::kBytes);
      if (c.owns_file)
        create(memory, "MAN.SPR", sprite_file(std::nullopt, kScript));
      else
        create_without_file(memory);
    }
    const Sprite sprite(kSprite);
    sprite.sound().set(c.sound);
    sprite.decode_buffer().set(c.buffer);
    // Read before the deletion, because the record need not hold the address afterwards.
    const std::uint32_t file = sprite.file().get();
    wr32(kSpriteListChanged, 0);
    // The creations above have recorded calls too; the order check below starts from this index.
    const std::size_t first_call = neighbour_calls().size();
    g_shell_fakes.frees.clear();
    g_shell_fakes.releases.clear();
    g_resource_blobs.releases.clear();

    EXPECT_EQ(game_call<GameFn::sprite_delete>(kSprite, 0u), kSprite);

    EXPECT_EQ(listed(), (std::vector<std::uint32_t>{kOtherSprite, kThirdSprite}));
    EXPECT_EQ(rd32(kSpriteListChanged), 1u);
    std::vector<GameFn> called;
    for (std::size_t i = first_call; i < neighbour_calls().size(); ++i)
      called.push_back(neighbour_calls()[i].function);
    // The path is freed first, then the sound if there is one, and the control is destroyed last.
    std::vector<GameFn> expected = {GameFn::sprite_free_path};
    if (c.sound != 0) expected.push_back(GameFn::sound_release);
    expected.push_back(GameFn::destroy_control);
    EXPECT_EQ(called, expected);
    EXPECT_EQ(calls_of(GameFn::destroy_control).back().arguments[1], 1u);
    EXPECT_EQ(g_resource_blobs.releases,
              c.owns_file ? std::vector<std::uint32_t>{file} : std::vector<std::uint32_t>{});
    const std::vector<FreeCall> buffer_free = {{c.buffer, 0x4F1D02, 246}};
    EXPECT_EQ(g_shell_fakes.frees, c.buffer != 0 ? buffer_free : std::vector<FreeCall>{});
    // The heap sees no release of the sprite's own block: with 0 as the second argument its memory
    // stays with the caller.
    EXPECT_TRUE(g_shell_fakes.releases.empty());
  }
}

TEST_F(SpriteObjects, DeletingASpriteThatIsNotListedPrintsTwoDebugLinesAndEndsTheGame) {
  const AssertionFailure not_listed = {0x4F1CFE, 0x4F1CDE, 0x4F1D14, 0x4F1D02, 236, 0x4F1D38};
  // The expected failure is armed before the deletion and compared after it. The sprite was never
  // created here, so the search through the list finds only the other one.
  arm_assertion(not_listed);
  create_without_file(kOtherSprite);

  expect_game_end([] { game_call<GameFn::sprite_delete>(kSprite, 0u); });

  expect_assertion(not_listed);
  EXPECT_EQ(listed(), (std::vector<std::uint32_t>{kOtherSprite}));
}

TEST_F(SpriteObjects, ReleasingTheSoundsEmptiesEverySpritesSoundSlot) {
  for (const std::uint32_t memory : {kSprite, kOtherSprite, kThirdSprite})
    create_without_file(memory);
  Sprite(kSprite).sound().set(0x00A50000);
  Sprite(kThirdSprite).sound().set(0x00A50100);

  game_call<GameFn::sprites_release_sounds>();

  const std::vector<RecordedCall> releases = calls_of(GameFn::sound_release);
  // The list runs third, other, first, so the third sprite's sound goes first. The sprite between
  // them has an empty slot and causes no release.
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[0].arguments[0], 0x00A50100u);
  EXPECT_EQ(releases[1].arguments[0], 0x00A50000u);
  for (const std::uint32_t memory : {kSprite, kOtherSprite, kThirdSprite})
    EXPECT_EQ(Sprite(memory).sound().get(), 0u);
}

TEST_F(SpriteObjects, TheLinkedRecordTakesTheAnchorAndTheSizesItTracks) {
  // Words of the record: its size mode (+28), width (+62) and height (+64),
  // before and after; the anchor it receives; the result.
  const struct {
    const char* what;
    // Mode -1 makes the record track the shown size, and a width or height of -1 opts that one
    // word out. The result is the record's address, except when sizes are tracked and the height
    // is -1: then it is -1.
    bool scaled;
    std::int32_t mode;
    std::int16_t width, height, width_after, height_after;
    std::int32_t x, y;
    std::int32_t result;
  } cases[] = {
      {"size not tracked", false, 0, 5, 6, 5, 6, 97, 188, kRecord},
      {"size tracked", false, -1, 5, 6, 40, 50, 97, 188, kRecord},
      {"width not tracked", false, -1, -1, 6, -1, 50, 97, 188, kRecord},
      {"height not tracked", false, -1, 5, -1, 40, -1, 97, 188, -1},
      {"scaled hotspot", true, 0, 5, 6, 5, 6, 98, 194, kRecord},
  };
  const Sprite sprite(kSprite);
  sprite.x().set(100);
  sprite.y().set(200);
  sprite.hotspot_x().set(3);
  sprite.hotspot_y().set(12);
  // Counts only with kScaled set. Unscaled, the anchor is 100 - 3 = 97 and 200 - 12 = 188; at half
  // size the hotspot takes off 1.5 and 6, which gives 98 and 194.
  sprite.scale().set(128);
  sprite.shown_width().set(40);
  sprite.shown_height().set(50);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::sprite_sync_record>(kSprite)), 0)
      << "without a record";
  sprite.linked_record().set(kRecord);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sprite.flags().set(c.scaled ? Sprite::kScaled : 0);
    wr32(kRecord + 28, static_cast<std::uint32_t>(c.mode));
    wr16(kRecord + 62, static_cast<std::uint16_t>(c.width));
    wr16(kRecord + 64, static_cast<std::uint16_t>(c.height));

    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::sprite_sync_record>(kSprite)), c.result);

    EXPECT_EQ(rds32(kRecord + 16), c.x);
    EXPECT_EQ(rds32(kRecord + 20), c.y);
    EXPECT_EQ(rds16(kRecord + 62), c.width_after);
    EXPECT_EQ(rds16(kRecord + 64), c.height_after);
  }
}

TEST_F(SpriteObjects, TheGettersAnswerTheirFieldSignExtended) {
  const Sprite sprite(kSprite);
  sprite.sequence().set(-1);
  sprite.scale().set(200);
  // A 16-bit -2 must come back as 0xFFFFFFFE; widened without its sign it would be 0x0000FFFE.
  sprite.shown_height().set(-2);
  sprite.shown_width().set(300);
  EXPECT_EQ(game_call<GameFn::sprite_get_sequence>(kSprite), 0xFFFFFFFFu);
  EXPECT_EQ(game_call<GameFn::sprite_get_scale>(kSprite), 200u);
  EXPECT_EQ(game_call<GameFn::sprite_get_height>(kSprite), 0xFFFFFFFEu);
  EXPECT_EQ(game_call<GameFn::sprite_get_width>(kSprite), 300u);
}

TEST_F(SpriteObjects, TheEmptyRoutinesLeaveEaxAsItWas) {
  for (const std::uint32_t address : {0x42766Cu, 0x42767Du, 0x42768Eu, 0x4276B5u}) {
    // Set again before each call, so that a change made by one routine can't be carried over to
    // the next. Callers may find their own value in the register afterwards.
    g_cpu.eax = 0x5A5A1234;
    game_call_address(address);
    EXPECT_EQ(g_cpu.eax, 0x5A5A1234u) << std::hex << address;
  }
}

}  // namespace
