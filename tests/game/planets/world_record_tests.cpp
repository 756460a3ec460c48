/*
 * Checks the small record functions of the planet map: vectors, pairs, locations, map points,
 * place references and events. Tests mostly fill guest memory with known words, call a function by
 * its binding, then compare the memory, and often the returned value, with what is expected.
 * Because the fill differs from the values written, a word that should stay untouched is checked
 * as strictly as one that should change. Results are read as the full register, so leftovers in
 * its upper bits are part of what is tested.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/event_info.h"
#include "game/planets/map_view.h"
#include "game/planets/place_refs.h"
#include "game/planets/world_locations.h"
#include "game/planets/world_vectors.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_map_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using WorldRecords = PlanetMapTest;

// A record of `bytes` bytes, each word holding 0x1100 + its offset, so that
// a test sees which words a function wrote.
std::vector<std::uint16_t> pattern_words(std::uint32_t bytes) {
  std::vector<std::uint16_t> words;
  // Steps by byte offset, so the seventh word, at +12, holds 0x110C. An expected value can thus be
  // read straight off its offset.
  for (std::uint32_t offset = 0; offset < bytes; offset += 2) words.push_back(0x1100 + offset);
  return words;
}

std::vector<std::uint16_t> words_at(std::uint32_t address, std::uint32_t bytes) {
  std::vector<std::uint16_t> words;
  // Nothing here needs an even address; the stream test reads from an odd one.
  for (std::uint32_t offset = 0; offset < bytes; offset += 2) words.push_back(rd16(address + offset));
  return words;
}

void poke_record_words(std::uint32_t address, const std::vector<std::uint16_t>& words) {
  // Writes only the words given and leaves the rest of the buffer alone, so six words put into 16
  // bytes do not touch the last four.
  for (std::size_t i = 0; i < words.size(); ++i) wr16(address + 2 * static_cast<std::uint32_t>(i), words[i]);
}

// Sets the register just before the call, so that bits the function does not write can be
// recognised in the result. It takes a plain function pointer, so the lambda passed in cannot
// capture anything.
std::uint32_t call_with_eax(std::uint32_t eax, std::uint32_t (*call)()) {
  g_cpu.eax = eax;
  return call();
}

}  // namespace

TEST_F(WorldRecords, EveryFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::map_point_copy, GameFn::map_point_set, GameFn::map_point_release,
      GameFn::vec3s_set, GameFn::vec3s_set_2, GameFn::vec3s_equal, GameFn::vec3s_equal_2,
      GameFn::vec3s_pair_copy, GameFn::vec3s_pair_copy_2, GameFn::vec3s_pair_read,
      GameFn::vec3s_pair_set_first, GameFn::vec3s_pair_set_first_2, GameFn::vec3s_pair_set_second,
      GameFn::vec3s_pair_set_both, GameFn::vec3s_pair_equal, GameFn::vec3s_pair_construct,
      GameFn::vec3s_pair_construct_2, GameFn::world_location_construct, GameFn::world_location_make,
      GameFn::world_location_set_vectors, GameFn::world_location_set_data,
      GameFn::world_location_get_data, GameFn::world_location_destroy,
      GameFn::world_location_dispose, GameFn::coord_zero, GameFn::coord_zero_2, GameFn::coord_zero_3,
      GameFn::coord_zero_4, GameFn::coord_zero_5, GameFn::coord_zero_6, GameFn::place_ref_construct,
      GameFn::place_ref_clear, GameFn::place_ref_clear_keep_top, GameFn::place_ref_clear_sub4,
      GameFn::place_ref_copy, GameFn::event_info_construct, GameFn::event_info_construct_default,
      GameFn::event_info_destroy, GameFn::planet_set_seed_high, GameFn::planet_set_seed_mid,
      GameFn::planet_set_seed_low, GameFn::planet_view_palette, GameFn::map_view_scale,
      GameFn::world_false_stub, GameFn::world_empty_routine, GameFn::map_view_origin_init,
      GameFn::angle_sin_cos, GameFn::map_matrix_from_angles, GameFn::map_transform_vector,
      GameFn::angle_ratio_atan, GameFn::angle_of_vector, GameFn::vector_from_angles,
      GameFn::map3d_set_view, GameFn::map3d_project_points, GameFn::map3d_project,
      GameFn::map3d_project_with_depth, GameFn::map3d_perspective, GameFn::map3d_offset_toward,
      GameFn::map3d_draw_wire_box, GameFn::map3d_draw_tick_frame, GameFn::map3d_draw_wire_scene,
      GameFn::map3d_draw_cube_faces,
  };
  // Guards the list itself: an entry dropped by mistake would otherwise go unnoticed, as the check
  // below only looks at what is listed.
  EXPECT_EQ(std::size(functions), 62u);
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(WorldRecords, NarrowResultsLeaveTheRestOfEaxAndTheEmptyRoutineLeavesAllOfIt) {
  const std::uint32_t view = guest_buffer(400);
  // The false answer is one byte wide: it clears 0x78 and leaves 0x123456 above it.
  EXPECT_EQ(call_with_eax(0x12345678, [] { return game_call<GameFn::world_false_stub>(1u, 2u); }),
            0x12345600u);
  EXPECT_EQ(call_with_eax(0x12345678, [] { return game_call<GameFn::world_empty_routine>(7u); }),
            0x12345678u);
  // Set by hand because the call needs `view`, which a lambda without captures could not reach.
  g_cpu.eax = 0xABCD0000;
  // Just the low byte of the argument counts and its sign is extended to 16 bits: 0x1280 gives
  // 0x80, then 0xFF80. The upper half of the register keeps 0xABCD.
  EXPECT_EQ(game_call<GameFn::planet_set_seed_high>(view, 0x1280u), 0xABCDFF80u);
  EXPECT_EQ(rd16(view + 4), 0xFF80u);
  EXPECT_EQ(game_call<GameFn::planet_set_seed_high>(view, 0x7Fu) & 0xFFFF, 0x007Fu);
  // These two setters return the whole argument but store its low 16 bits, so 0x12345 comes back
  // complete while memory holds 0x2345.
  EXPECT_EQ(game_call<GameFn::planet_set_seed_mid>(view, 0x12345u), 0x12345u);
  EXPECT_EQ(game_call<GameFn::planet_set_seed_low>(view, 0xFFFFFu), 0xFFFFFu);
  // The three seed words lie side by side at +4, +6 and +8, so this also shows that no setter
  // overwrote its neighbour.
  EXPECT_EQ(words_at(view + 4, 6), (std::vector<std::uint16_t>{0x007F, 0x2345, 0xFFFF}));
  EXPECT_EQ(game_call<GameFn::planet_view_palette>(view), view + 388);
  EXPECT_EQ(game_call<GameFn::map_view_scale>(9u, 9u), 1920u);
}

TEST_F(WorldRecords, VectorsCompareWordByWord) {
  struct Case {
    std::array<std::int16_t, 3> a, b;
    std::uint32_t equal;
  };
  // The unequal cases differ in the third, second and first word in turn, so a comparison that
  // skips one of them fails. Two of them differ by sign alone.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 1}, {{1, 2, 3}, {1, 2, 4}, 0},
      {{1, 2, 3}, {1, -2, 3}, 0}, {{-1, 2, 3}, {1, 2, 3}, 0},
  };
  const std::uint32_t a = guest_buffer(6);
  const std::uint32_t b = guest_buffer(6);
  for (const Case& c : cases) {
    game_call<GameFn::vec3s_set>(a, c.a[0], c.a[1], c.a[2]);
    // Adding 0x10000 puts a bit above the 16 that are stored: 0x10001 must still be kept as 1.
    game_call<GameFn::vec3s_set_2>(b, c.b[0] + 0x10000, c.b[1], c.b[2]);
    EXPECT_EQ(game_call<GameFn::vec3s_equal>(a, b), c.equal);
    EXPECT_EQ(game_call<GameFn::vec3s_equal_2>(a, b), c.equal);
  }
}

TEST_F(WorldRecords, PairsCompareTheirSecondVectorsOnlyWhenTheFirstAreEqual) {
  GameCallRecorder recorder;
  // The fake always answers equal, so the result shows whether the pair took its answer from this
  // call or decided before it.
  recorder.fake(GameFn::vec3s_equal_2, 2, [](const RecordedCall&) { return 1u; });
  const std::uint32_t a = guest_buffer(12);
  const std::uint32_t b = guest_buffer(12);
  poke_record_words(a, {1, 2, 3, 4, 5, 6});
  // The first vectors differ in their third word, 3 against 9, which must end the comparison
  // without a call. The second vectors differ as well, 6 against 7.
  poke_record_words(b, {1, 2, 9, 4, 5, 7});
  EXPECT_EQ(game_call<GameFn::vec3s_pair_equal>(a, b), 0u);
  EXPECT_TRUE(recorder.calls().empty());
  wr16(b + 4, 3);
  // Equal first vectors lead to the call. The answer is 1 although the second vectors differ, so
  // it comes from the fake.
  EXPECT_EQ(game_call<GameFn::vec3s_pair_equal>(a, b), 1u);
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::vec3s_equal_2, {a + 6, b + 6}}}));
  // With the same memory and the fake now answering 0, the result has to follow it.
  recorder.fake(GameFn::vec3s_equal_2, 2, [](const RecordedCall&) { return 0u; });
  EXPECT_EQ(game_call<GameFn::vec3s_pair_equal>(a, b), 0u);
}

TEST_F(WorldRecords, PairSettersCopiesAndTheStreamRead) {
  const std::uint32_t pair = guest_buffer(16);
  const std::uint32_t vector = guest_buffer(6);
  poke_record_words(vector, {1, 0xFFFE, 3});
  // `answers_pair` marks the setters that return the address of the pair; for the others the
  // result is left unchecked. Setting one vector alone zeroes the other, as the expected words
  // show.
  struct Case {
    GameFn function;
    bool answers_pair;
    std::vector<std::uint16_t> pair;
  };
  const Case cases[] = {
      {GameFn::vec3s_pair_set_first, false, {1, 0xFFFE, 3, 0, 0, 0}},
      {GameFn::vec3s_pair_set_first_2, true, {1, 0xFFFE, 3, 0, 0, 0}},
      {GameFn::vec3s_pair_set_second, true, {0, 0, 0, 1, 0xFFFE, 3}},
      {GameFn::vec3s_pair_set_both, false, {1, 0xFFFE, 3, 1, 0xFFFE, 3}},
  };
  // The function is a template argument and has to be known at compile time, so the table's value
  // is mapped to a call by this switch.
  const auto call = [](GameFn function, std::uint32_t a, std::uint32_t b) {
    switch (function) {
      case GameFn::vec3s_pair_set_first: return game_call<GameFn::vec3s_pair_set_first>(a, b);
      case GameFn::vec3s_pair_set_first_2: return game_call<GameFn::vec3s_pair_set_first_2>(a, b);
      case GameFn::vec3s_pair_set_second: return game_call<GameFn::vec3s_pair_set_second>(a, b);
      default: return game_call<GameFn::vec3s_pair_set_both>(a, b);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game_function_info(c.function).name);
    // Refills the pair before each case. Without it, zeros left by an earlier setter could hide
    // one that fails to clear.
    poke_record_words(pair, pattern_words(16));
    const std::uint32_t result = call(c.function, pair, vector);
    if (c.answers_pair) {
      EXPECT_EQ(result, pair);
    }
    std::vector<std::uint16_t> expected = c.pair;
    expected.push_back(0x110C);  // the word after the pair stays
    EXPECT_EQ(words_at(pair, 14), expected);
  }

  const std::uint32_t copy = guest_buffer(16);
  poke_record_words(pair, pattern_words(12));
  EXPECT_EQ(game_call<GameFn::vec3s_pair_copy>(copy, pair), copy);
  EXPECT_EQ(words_at(copy, 12), pattern_words(12));
  // Copying to two bytes further on makes the check independent of the first copy, which would
  // leave 0x1102 where 0x1100 is expected. The 12 bytes end at +14, inside the buffer.
  EXPECT_EQ(game_call<GameFn::vec3s_pair_copy_2>(copy + 2, pair), copy + 2);
  EXPECT_EQ(words_at(copy + 2, 12), pattern_words(12));

  const std::uint32_t stream = guest_buffer(16);
  poke_record_words(stream, {7, 8, 9, 10, 11, 12, 13});
  // Reads from an odd address and returns the position after the 12 bytes: 1 + 12 = 13. The bytes
  // 07 00 08 00 make the first word 0x0800.
  EXPECT_EQ(game_call<GameFn::vec3s_pair_read>(pair, stream + 1), stream + 13);
  EXPECT_EQ(words_at(pair, 12), words_at(stream + 1, 12));
  EXPECT_EQ(game_call<GameFn::vec3s_pair_construct>(pair), pair);
  EXPECT_EQ(game_call<GameFn::vec3s_pair_construct_2>(pair), pair);
  // Both constructors return the address and write nothing, so the words read from the stream are
  // still there.
  EXPECT_EQ(words_at(pair, 12), words_at(stream + 1, 12));
}

TEST_F(WorldRecords, LocationsSetTheirVectorsAndKeepTheirPlaceWords) {
  const std::uint32_t location = guest_buffer(24);
  poke_record_words(location, pattern_words(24));
  EXPECT_EQ(game_call<GameFn::world_location_make>(location), location);
  std::vector<std::uint16_t> expected = pattern_words(24);
  // Only the two vectors, the first 12 bytes, are zeroed. The words from +12 on keep the pattern.
  for (std::size_t i = 0; i < 6; ++i) expected[i] = 0;
  EXPECT_EQ(words_at(location, 24), expected);

  // Each component is cut to 16 bits: -4 is stored as 0xFFFC and 0x10006 as 6.
  game_call<GameFn::world_location_set_vectors>(location, 1, 2, 3, -4, 5, 0x10006);
  EXPECT_EQ(words_at(location, 12), (std::vector<std::uint16_t>{1, 2, 3, 0xFFFC, 5, 6}));
  EXPECT_EQ(game_call<GameFn::world_location_set_data>(location, 0xCAFEF00Du), 0xCAFEF00Du);
  EXPECT_EQ(game_call<GameFn::world_location_get_data>(location), 0xCAFEF00Du);
  // The data sits at +20, and the word just before it has to keep its pattern value.
  EXPECT_EQ(rd16(location + 18), 0x1112u);
  EXPECT_EQ(game_call<GameFn::world_location_destroy>(location, 1u), location);
  EXPECT_EQ(game_call<GameFn::world_location_dispose>(location), location);
  // Neither destroying nor disposing of the location clears it, so the data is still readable.
  EXPECT_EQ(rd32(location + 20), 0xCAFEF00Du);
}

TEST_F(WorldRecords, MapPointsCopySetAndRelease) {
  const std::uint32_t a = screen_point(3, -4);
  const std::uint32_t b = screen_point(0, 0);
  EXPECT_EQ(game_call<GameFn::map_point_copy>(b, a), b);
  EXPECT_EQ(screen_xy_at(b), (ScreenXY{3, -4}));
  // Keeps the low 16 bits of each coordinate: 0x1FFFF becomes 0xFFFF, which reads as -1.
  EXPECT_EQ(game_call<GameFn::map_point_set>(b, 0x1FFFFu, 7u), b);
  EXPECT_EQ(screen_xy_at(b), (ScreenXY{-1, 7}));
  EXPECT_EQ(game_call<GameFn::map_point_release>(b), b);
  EXPECT_EQ(screen_xy_at(b), (ScreenXY{-1, 7}));

  // Starts from a value that is not zero, so that the reset below can be seen.
  wr32(kMapView.origin().address(), 0x00500040);
  EXPECT_EQ(game_call<GameFn::map_view_origin_init>(), kMapView.origin().address());
  EXPECT_EQ(rd32(kMapView.origin().address()), 0u);
}

TEST_F(WorldRecords, PlaceReferenceResetsAndTheCopyLeaveTheWordAt20) {
  // Words from +0: top, five sub-indexes, the object id's two halves, then
  // the display words +16 to +26.
  const std::vector<std::uint16_t> pattern = pattern_words(28);
  struct Case {
    GameFn function;
    std::vector<std::uint16_t> words;
  };
  // The 0x1114 in each row is the pattern word at +20, which no reset writes. The last two
  // functions also spare words at the front: the first one, or the first two.
  const Case cases[] = {
      {GameFn::place_ref_clear,
       {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0x1114, 0, 0, 0}},
      {GameFn::place_ref_construct,
       {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0x1114, 0, 0, 0}},
      {GameFn::place_ref_clear_keep_top,
       {0x1100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0x1114, 0, 0, 0}},
      {GameFn::place_ref_clear_sub4,
       {0x1100, 0x1102, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0x1114, 0, 0, 0}},
  };
  const std::uint32_t reference = guest_buffer(28);
  for (const Case& c : cases) {
    SCOPED_TRACE(game_function_info(c.function).name);
    poke_record_words(reference, pattern);
    switch (c.function) {
      case GameFn::place_ref_clear: game_call<GameFn::place_ref_clear>(reference); break;
      case GameFn::place_ref_construct:
        // Of the four functions, only the constructor has its result checked: it returns the
        // address of the reference.
        EXPECT_EQ(game_call<GameFn::place_ref_construct>(reference), reference);
        break;
      case GameFn::place_ref_clear_keep_top:
        game_call<GameFn::place_ref_clear_keep_top>(reference);
        break;
      default: game_call<GameFn::place_ref_clear_sub4>(reference); break;
    }
    EXPECT_EQ(words_at(reference, 28), c.words);
  }

  const std::uint32_t copy = guest_buffer(28);
  // Fills the target with a value the source does not hold, so the word the copy skips stands out.
  poke_record_words(copy, std::vector<std::uint16_t>(14, 0x5555));
  game_call<GameFn::place_ref_copy>(copy, reference);
  std::vector<std::uint16_t> expected = words_at(reference, 28);
  // Index 10 is byte 20. The source has 0x1114 there after the last case, but the target must keep
  // its own 0x5555.
  expected[10] = 0x5555;
  EXPECT_EQ(words_at(copy, 28), expected);
}

TEST_F(WorldRecords, AnEventOwnsTheCopyOfItsNameAndTakesItsPositionsAsRawBlocks) {
  const std::uint32_t event = guest_buffer(48);
  const std::uint32_t name = guest_text("Harbour");
  const GuestByValue<3> first{{0xFFFFFFFF, 2, 0x80000000}};
  const GuestByValue<3> second{{4, 5, 6}};
  // Most of the later arguments are wider than the fields they fill, to show the cut: 0x12343232
  // is stored as 0x3232, 0x1234 as 0x34 and 0x135 as 0x35.
  EXPECT_EQ(game_call<GameFn::event_info_construct>(event, name, first, second, 0x44444444u,
                                                    0x28282828u, 0x12343232u, 0x1234u, 0x56783838u,
                                                    0x9ABC4040u, 0x135u, 0x236u),
            event);
  const EventInfo info(event);
  ASSERT_NE(info.name().get(), 0u);
  // The event must hold its own copy of the text, at another address, because it frees that memory
  // when destroyed.
  EXPECT_NE(info.name().get(), name);
  EXPECT_EQ(peek_text(info.name().get()), "Harbour");
  // Compares the two positions byte for byte from +4, 12 bytes each, so patterns such as
  // 0x80000000 must arrive unchanged.
  EXPECT_EQ(peek_bytes(event + 4, 24),
            peek_bytes(words({0xFFFFFFFF, 2, 0x80000000, 4, 5, 6}), 24));
  EXPECT_EQ(info.value().get(), 0x44444444u);
  EXPECT_EQ(info.number().get(), 0x28282828);
  EXPECT_EQ(info.top_index().get(), 0x3232);
  EXPECT_EQ(info.kind().get(), 0x34u);
  EXPECT_EQ(info.first_sub_index().get(), 0x3838);
  EXPECT_EQ(info.second_sub_index().get(), 0x4040);
  EXPECT_EQ(info.flag().get(), 0x35u);
  EXPECT_EQ(info.extra_byte().get(), 0x36u);
  // Read before the destroy call, since the address is needed to check which block was freed.
  const std::uint32_t copy = info.name().get();
  EXPECT_EQ(game_call<GameFn::event_info_destroy>(event), event);
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{copy, 0, 375}}));
  expect_heap_clean();
}

TEST_F(WorldRecords, AnEventWithoutANameAllocatesAndFreesNothing) {
  const std::uint32_t event = guest_buffer(48);
  // Puts rubbish in the name field first, so the zero found later must have been written by the
  // constructor. The destroy call relies on that zero to free nothing.
  wr32(event, 0xDEADBEEF);
  game_call<GameFn::event_info_construct>(event, 0u, GuestByValue<3>{{1, 2, 3}},
                                          GuestByValue<3>{{4, 5, 6}}, 0u, 0u, 0u, 0u, 0u, 0u, 0u,
                                          0u);
  EXPECT_EQ(rd32(event), 0u);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  game_call<GameFn::event_info_destroy>(event);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_TRUE(g_shell_fakes.releases.empty());
}

TEST_F(WorldRecords, TheDefaultEventLeavesItsPositionBlocksAsTheyWere) {
  const std::uint32_t event = guest_buffer(48);
  poke_record_words(event, pattern_words(48));
  EXPECT_EQ(game_call<GameFn::event_info_construct_default>(event), event);
  std::vector<std::uint16_t> expected = pattern_words(48);
  // Pairs of word index and expected value; the byte offset is twice the index. Indexes 2 to 13,
  // the position blocks at +4 to +27, are absent and keep the pattern, as does index 21. At index
  // 18 the pattern 0x1124 becomes 0x1100, so only its low byte is cleared.
  const std::vector<std::pair<std::size_t, std::uint16_t>> defaults = {
      {0, 0},       {1, 0},      {14, 0xFFFF}, {15, 0xFFFF}, {16, 0xFFFF},
      {17, 0x00FF}, {18, 0x1100},     {19, 0xFFFF}, {20, 0xFFFF}, {22, 0},      {23, 0}};
  for (const auto& [index, word] : defaults) expected[index] = word;
  EXPECT_EQ(words_at(event, 48), expected);
}
