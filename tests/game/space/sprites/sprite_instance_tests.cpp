/*
 * Follows a sprite instance through its life by guest calls: created from a file record, put into
 * a picture slot of a model, drawn as the clock moves, and freed. The file records are made by
 * hand, so a frame is recognised by its address and no pixels are needed. Allocations, releases,
 * debug prints and calls of the faked decoder are recorded in shared state that the tests read by
 * position, so a call added to a test can shift what a later check sees. Finding and changing
 * slots by name is tested here too, because an instance is also placed by slot name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/sprites/space_sprite_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Guest addresses of the debug texts. The tests compare the address that was passed to the print,
// so the wording itself is not checked.
constexpr std::uint32_t kNoFileFormat = 0x4FC053;
constexpr std::uint32_t kNoRecordText = 0x4FC0A1;
constexpr std::uint32_t kNoPictureText = 0x4FC0DD;
constexpr std::uint32_t kNoInstanceFormat = 0x4FC149;
constexpr std::uint32_t kNoInstanceToFreeText = 0x4FC166;

class SpriteInstances : public SpaceSpriteTest {
 protected:
  SpriteInstance create(const SpaceSpriteFile& file, std::uint32_t tag = 0,
                        std::uint32_t second_tag = 0) {
    return SpriteInstance(
        game_call<GameFn::sprite_instance_create>(file.address(), tag, second_tag));
  }
  static std::int32_t draw(const SpriteInstance& instance) {
    return static_cast<std::int32_t>(game_call<GameFn::sprite_instance_draw>(instance.address()));
  }
  // The first word of a recorded print is the address of its format; `at` throws when fewer lines
  // were printed than the test expects.
  static std::uint32_t format_of_print(std::size_t index) {
    return g_service_fakes.prints.at(index).at(0);
  }
};

// The tag reaches only the allocation of the 32-byte record, and the second tag, 0 here, that of
// the 28-byte picture. Neither changes a field of the instance.
TEST_F(SpriteInstances, ANewInstanceShowsFrameZeroAndTheTagsOnlyLabelItsBlocks) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    const SpaceSpriteFile file = made_file(4, 8, 6, false);
    const std::uint32_t tag = guest_text("instance");
    // The body runs once for each call route, so the list is emptied to make entries 0 and 1
    // belong to this creation.
    g_shell_fakes.allocs.clear();
    const SpriteInstance instance(
        call_by<GameFn::sprite_instance_create>(route, file.address(), tag, 0u));

    ASSERT_NE(instance.address(), 0u);
    EXPECT_EQ(instance.file().get(), file.address());
    EXPECT_EQ(instance.slot().get(), 0u);
    EXPECT_EQ(instance.frame().get(), 0);
    EXPECT_EQ(instance.last_change().get(), 0);
    EXPECT_EQ(instance.decode_buffer().get(), 0u);
    EXPECT_EQ(instance.decodes().get(), 0);
    const Picture picture(instance.picture().get());
    EXPECT_EQ(picture.width().get(), 8);
    EXPECT_EQ(picture.height().get(), 6);
    // An uncompressed file needs no decode buffer: the picture points straight at the frame's
    // pixels in the file.
    EXPECT_EQ(picture.pixels().get(), file.frame(0).get());
    ASSERT_EQ(g_shell_fakes.allocs.size(), 2u);
    EXPECT_EQ(g_shell_fakes.allocs[0], (AllocCall{32, tag, 0x4FC070, 362}));
    EXPECT_EQ(g_shell_fakes.allocs[1], (AllocCall{28, 0, 0x4FC0C8, 381}));
  }
}

// A compressed frame cannot be shown in place, so the picture points at a buffer owned by the
// instance, and drawing unpacks the current frame into it.
TEST_F(SpriteInstances, AnInstanceOfACompressedFileDecodesEachFrameIntoItsBuffer) {
  const SpaceSpriteFile file = made_file(2, 5, 3, true);
  const SpriteInstance instance = create(file);
  ASSERT_NE(instance.decode_buffer().get(), 0u);
  EXPECT_EQ(instance.decodes().get(), 1);
  // The buffer is the second block, between the record and the picture. It takes width times
  // height plus 20 bytes, here 5 * 3 + 20 = 35.
  EXPECT_EQ(g_shell_fakes.allocs[1], (AllocCall{5 * 3 + 20, 0x4FC09A, 0x4FC085, 366}));

  draw(instance);
  const std::vector<RecordedCall> decodes = calls_of(GameFn::decode_packed_picture);
  // One decode in all, although the instance was created before the draw: creation only points the
  // picture at the buffer, and the draw fills it.
  ASSERT_EQ(decodes.size(), 1u);
  const RecordedCall& decode = decodes[0];
  EXPECT_EQ(decode.arguments[0], 5u);
  EXPECT_EQ(decode.arguments[1], 3u);
  EXPECT_EQ(decode.arguments[2], file.frame(0).get());
  EXPECT_EQ(decode.arguments[3], instance.decode_buffer().get());
  EXPECT_EQ(Picture(instance.picture().get()).pixels().get(), instance.decode_buffer().get());
}

// With the period of 30 that `made_file` sets, a step needs more than 30 ticks since the last
// change. After a step at 1000, a draw at 1030 still returns 1, and one at 1031 returns 2. The
// first draw steps because the last change starts at 0, far behind the clock. With five frames the
// step after frame 4 gives 0.
TEST_F(SpriteInstances, FramesStepOnceMoreThanTheDelayHasPassedAndWrapAtTheCount) {
  struct Draw {
    std::uint32_t clock;
    std::int32_t result;
  };
  struct Case {
    const char* name;
    std::int32_t frames;
    std::vector<Draw> draws;
  };
  const Case cases[] = {
      {"the first draw steps", 3, {{1000, 1}}},
      {"one frame wraps at once", 1, {{1000, 0}, {2000, 0}}},
      {"the delay itself is not enough", 3, {{1000, 1}, {1030, 1}, {1031, 2}}},
      {"five frames", 5, {{1000, 1}, {1040, 2}, {1080, 3}, {1120, 4}, {1160, 0}, {1200, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpaceSpriteFile file = made_file(c.frames, 2, 2, false);
    const SpriteInstance instance = create(file);
    // A draw shows the current frame and only then steps, returning the index for the next draw.
    // The pixels must therefore match the previous result: the first draw returns 1 but shows
    // frame 0.
    std::int32_t shown = 0;
    for (const Draw& d : c.draws) {
      set_game_clock(d.clock);
      EXPECT_EQ(draw(instance), d.result) << "at " << d.clock;
      EXPECT_EQ(Picture(instance.picture().get()).pixels().get(),
                file.frame(static_cast<std::uint32_t>(shown)).get());
      shown = d.result;
    }
  }
}

TEST_F(SpriteInstances, DrawingPutsThePictureBackIntoItsSlotAndASecondInstanceKeepsTheFirsts) {
  const Object3D owner(allocate(128));
  const std::uint32_t own = some_picture();
  const Model model = give_model(owner, {{"HULL", own}, {"ENGINE", own}});
  const SpaceSpriteFile file = made_file(2, 4, 4, false);
  const SpriteInstance first = create(file);
  const SpriteInstance second = create(file);

  // Only the low byte of the result carries the yes or no, so the rest of the register is masked
  // off.
  EXPECT_EQ(game_call<GameFn::sprite_instance_set_sequence>(owner.address(), first.address(),
                                                            guest_text("ENGINE")) &
                0xFF,
            1u);
  EXPECT_EQ(slot(model, 1).picture().get(), first.picture().get());
  EXPECT_EQ(first.previous_picture().get(), own);
  // The instance keeps the address of the picture field inside the table entry, not that of the
  // entry, so a draw can write the field without searching again.
  EXPECT_EQ(first.slot().get(), slot(model, 1).picture().address());

  // Another picture is put into the slot behind the instance's back; the next draw must overwrite
  // it with the instance's own.
  slot(model, 1).picture().set(some_picture());
  draw(first);
  EXPECT_EQ(slot(model, 1).picture().get(), first.picture().get());

  game_call<GameFn::sprite_instance_set_sequence>(owner.address(), second.address(),
                                                  guest_text("ENGINE"));
  // The second instance remembers what it found in the slot, which is the first instance's picture
  // and not the model's own. Undoing both therefore has to go in reverse order, second and then
  // first, to get back to `own`.
  EXPECT_EQ(second.previous_picture().get(), first.picture().get());
  EXPECT_EQ(slot(model, 1).picture().get(), second.picture().get());
  EXPECT_EQ(slot(model, 0).picture().get(), own);

  // An unknown slot name gives 0 and leaves the instance attached to the slot it had.
  EXPECT_EQ(game_call<GameFn::sprite_instance_set_sequence>(owner.address(), first.address(),
                                                            guest_text("WING")) &
                0xFF,
            0u);
  EXPECT_EQ(first.slot().get(), slot(model, 1).picture().address());
}

// An entry without a picture ends the table, whatever its name. The second entry has none, so
// "WING" and the later "TAIL" are out of reach although both have pictures. "nose" fails against
// the first entry because letter case counts.
TEST_F(SpriteInstances, TheSlotSearchStopsAtTheFirstEntryWithoutAPicture) {
  const Object3D owner(allocate(128));
  const std::uint32_t picture = some_picture();
  const Model model =
      give_model(owner, {{"NOSE", picture}, {"TAIL", 0}, {"WING", picture}, {"TAIL", picture}});
  const auto find = [&](const char* name) {
    return game_call<GameFn::picture_slot_find>(model.address(), guest_text(name));
  };
  EXPECT_EQ(find("NOSE"), slot(model, 0).address());
  EXPECT_EQ(find("WING"), 0u);
  EXPECT_EQ(find("TAIL"), 0u);
  EXPECT_EQ(find("nose"), 0u);
}

// Replacing hands the old picture back through an optional pointer, while setting does not report
// it. Both return the address of the entry, or 0 when no slot has the name.
TEST_F(SpriteInstances, SlotsAreReplacedOrSetByName) {
  const Object3D owner(allocate(128));
  const std::uint32_t own = some_picture();
  const std::uint32_t other = some_picture();
  const Model model = give_model(owner, {{"NOSE", own}, {"WING", own}});
  const std::uint32_t out = guest_buffer(4);
  const auto call = [](GameFn function, auto... args) {
    return game_call_address(guest_address_of(function), args...);
  };

  EXPECT_EQ(call(GameFn::picture_slot_replace, owner.address(), other, out, guest_text("WING")),
            slot(model, 1).address());
  EXPECT_EQ(rd32(out), own);
  EXPECT_EQ(slot(model, 1).picture().get(), other);
  // A null out pointer is allowed: the slot changes and the old picture is simply not reported.
  EXPECT_EQ(call(GameFn::picture_slot_replace, owner.address(), own, 0u, guest_text("WING")),
            slot(model, 1).address());
  EXPECT_EQ(slot(model, 1).picture().get(), own);
  EXPECT_EQ(call(GameFn::picture_slot_replace, owner.address(), other, out, guest_text("TAIL")),
            0u);

  // Setting picture 0 finds the slot but leaves its picture alone, so the call cannot empty a
  // slot.
  EXPECT_EQ(call(GameFn::picture_slot_set, owner.address(), 0u, guest_text("NOSE")),
            slot(model, 0).address());
  EXPECT_EQ(slot(model, 0).picture().get(), own);
  EXPECT_EQ(call(GameFn::picture_slot_set, owner.address(), other, guest_text("NOSE")),
            slot(model, 0).address());
  EXPECT_EQ(slot(model, 0).picture().get(), other);
  EXPECT_EQ(call(GameFn::picture_slot_set, owner.address(), other, guest_text("TAIL")), 0u);
}

// The record goes last, since it holds the addresses of the other two blocks. The slot is not
// restored and still names the released picture afterwards, so a caller that keeps the model must
// put another picture there.
TEST_F(SpriteInstances, FreeingGivesBackEveryBlockAndLeavesTheSlotToTheCaller) {
  const Object3D owner(allocate(128));
  const Model model = give_model(owner, {{"HULL", some_picture()}});
  const SpriteInstance instance = create(made_file(2, 3, 3, true));
  game_call<GameFn::sprite_instance_set_sequence>(owner.address(), instance.address(),
                                                  guest_text("HULL"));
  // Both addresses are read before the call, because the record that holds them is released by it.
  const std::uint32_t buffer = instance.decode_buffer().get();
  const std::uint32_t picture = instance.picture().get();

  game_call<GameFn::sprite_instance_free>(instance.address());

  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{buffer, 0x4FC185, 491},
                                                        {picture, 0x4FC19A, 494},
                                                        {instance.address(), 0x4FC1AF, 498}}));
  EXPECT_EQ(slot(model, 0).picture().get(), picture);
}

// Each refusal prints one line, and the checks at the end rely on the order of the calls. A wrong
// tag and a frame count of 0 are refused with the same text.
TEST_F(SpriteInstances, NullsAndFailedAllocationsGiveDebugLinesAndNoInstance) {
  const SpaceSpriteFile file = made_file(2, 3, 3, true);
  const std::vector<std::uint32_t> kept = live_heap_addresses();
  const std::uint32_t eax = 0x5A5A5A5A;

  file.tag().set(0x53505253);
  EXPECT_EQ(create(file).address(), 0u);
  file.tag().set(0x53505254);
  file.frame_count().set(0);
  EXPECT_EQ(create(file).address(), 0u) << "no frame to show";
  file.frame_count().set(2);
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 32; };
  EXPECT_EQ(create(file).address(), 0u);
  // Size 28 hits the picture alone: the record takes 32 bytes and the decode buffer 3 * 3 + 20 =
  // 29. The failure thus comes last, when both earlier blocks have to be given back.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 28; };
  EXPECT_EQ(create(file).address(), 0u);
  EXPECT_EQ(live_heap_addresses(), kept) << "the record and the decode buffer go again";
  EXPECT_EQ(draw(SpriteInstance(0)), 0);
  game_call<GameFn::sprite_instance_free>(0u);

  ASSERT_EQ(g_service_fakes.prints.size(), 6u);
  EXPECT_EQ(format_of_print(0), kNoFileFormat);
  EXPECT_EQ(format_of_print(1), kNoFileFormat);
  EXPECT_EQ(format_of_print(2), kNoRecordText);
  EXPECT_EQ(format_of_print(3), kNoPictureText);
  EXPECT_EQ(format_of_print(4), kNoInstanceFormat);
  EXPECT_EQ(format_of_print(5), kNoInstanceToFreeText);

  // The register is loaded right before the call, since the calls above use it for their results;
  // the empty function must leave it as it was.
  g_cpu.eax = eax;
  game_call_address(guest_address_of(GameFn::sprite_instance_noop));
  EXPECT_EQ(g_cpu.eax, eax);
}

// Prints nothing but a failure when one of these functions has no binding, which the behaviour
// tests would show less directly.
TEST_F(SpriteInstances, EveryFunctionIsBound) {
  EXPECT_TRUE(
      unbound_game_functions(
          std::vector<GameFn>{GameFn::picture_slot_find, GameFn::picture_slot_replace,
                              GameFn::picture_slot_set, GameFn::sprite_instance_noop,
                              GameFn::sprite_instance_create, GameFn::sprite_instance_set_sequence,
                              GameFn::sprite_instance_draw, GameFn::sprite_instance_free})
          .empty());
}

}  // namespace
