/*
 * Covers the life of a sprite file: load, decode, draw and free. Loading allocates a record,
 * fetches the resource and walks its chunks, storing in the record where each frame's data lies in
 * the loaded block; decoding replaces that block with a single block of bitmaps and points the
 * frames there. Drawing reads the same record, shows the current frame and advances it by the game
 * clock. Resources, heap and drawing functions are faked and their recorded calls inspected, and a
 * bad file or a failed allocation is expected to end the game.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/sprites/space_sprite_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/space_sprite_builder.h"

namespace {

constexpr std::uint32_t kNoRecordMessage = 0x4F905E;
constexpr std::uint32_t kNoResourceMessage = 0x4F90C3;
constexpr std::uint32_t kNotSpriteFileMessage = 0x4F912E;
constexpr std::uint32_t kTooManyFramesMessage = 0x4F91DD;
constexpr std::uint32_t kFreeNoFileMessage = 0x4F9255;
constexpr std::uint32_t kFreeNoDataMessage = 0x4F92D5;
// The message of a resource that breaks its format.
constexpr std::uint32_t kMalformed = 1;

using SpaceSpriteFiles = SpaceSpriteTest;

// The guest address of byte `offset` of the file loaded last.
std::uint32_t at(std::uint32_t offset) { return g_resource_blobs.loads.back().block + offset; }

// The first `count` argument words of a recorded call.
std::vector<std::uint32_t> arguments(const RecordedCall& call, std::size_t count) {
  return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The record allocated last by the loader.
SpaceSpriteFile last_record() {
  // Searching from the newest block finds the record of a load that ended the game and so returned
  // nothing. Blocks are told apart by size alone.
  for (auto block = g_shell_fakes.blocks.rbegin(); block != g_shell_fakes.blocks.rend(); ++block)
    if (block->size == SpaceSpriteFile::kBytes) return SpaceSpriteFile(block->address);
  return SpaceSpriteFile(0);
}

TEST_F(SpaceSpriteFiles, FramesAreTakenFromChunksInAndOutOfALists) {
  // Six pixels and a 4-byte header make 10 bytes of picture, so a frame chunk is 8 + 8 + 10 = 26
  // bytes: tag and length, width and height, then the data. The other chunk is 8 + 6 = 14.
  const Bytes picture = keyed_raw_picture({1, 2, 3, 4, 5, 6}, 9);
  const Bytes other = sprite_chunk(0x41424344, Bytes(6, 0xEE));
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<std::uint32_t> frame_offsets;
  };
  // Offsets count from the start of the file, whose header is 12 bytes, so the first frame's data
  // is at 12 + 16 = 28. Inside the list the sum is 12 + 26, 16 for the head of the list, 14 for
  // the chunk skipped and 16 for the frame's own head, which gives 84; the frame after the list is
  // at 110.
  const std::vector<Case> cases = {
      {"no frame chunk", {other}, {}},
      {"one frame", {frame_chunk(3, 2, picture)}, {28}},
      {"three frames, one in a list",
       {frame_chunk(3, 2, picture), list_chunk({other, frame_chunk(3, 2, picture)}),
        frame_chunk(3, 2, picture)},
       {28, 12 + 26 + 16 + 14 + 16, 12 + 26 + 16 + 14 + 26 + 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpaceSpriteFile file = load(space_sprite_file(c.chunks));

    const BlobLoad& loaded = g_resource_blobs.loads.back();
    EXPECT_EQ(file.tag().get(), 0x53505254u);
    EXPECT_EQ(file.period().get(), 30);
    EXPECT_EQ(file.last_step().get(), 0);
    EXPECT_EQ(file.current_frame().get(), 0);
    EXPECT_EQ(file.compressed().get(), 1);
    EXPECT_EQ(file.data().get(), loaded.block);
    EXPECT_EQ(file.data_end().get(), loaded.block + loaded.size);
    ASSERT_EQ(file.frame_count().get(), static_cast<std::int32_t>(c.frame_offsets.size()));
    for (std::uint32_t i = 0; i < c.frame_offsets.size(); ++i)
      EXPECT_EQ(file.frame(i).get(), at(c.frame_offsets[i])) << "frame " << i;
  }
}

TEST_F(SpaceSpriteFiles, TheLastFrameGivesTheSizeAndAZeroLengthEndsTheWalkAfterItsChunk) {
  // The chunk carries its 8 bytes of size, 7 by 5, under a length field of 0. The frame still
  // counts and its size replaces 3 by 2, but the walk stops there and the third chunk is not
  // reached.
  const Bytes last = sprite_chunk(kSpaceSpriteFrameTag, {7, 0, 0, 0, 5, 0, 0, 0}, 0);
  const SpaceSpriteFile file = load(
      space_sprite_file({frame_chunk(3, 2, Bytes(10, 1)), last, frame_chunk(3, 2, Bytes(10, 1))}));

  EXPECT_EQ(file.frame_count().get(), 2);
  EXPECT_EQ(file.width().get(), 7);
  EXPECT_EQ(file.height().get(), 5);
  EXPECT_EQ(file.frame(1).get(), at(12 + 26 + 16));
}

TEST_F(SpaceSpriteFiles, TwentyThreeFramesLoadAndATwentyFourthEndsTheGameBeforeItIsStored) {
  const SpaceSpriteFile full = load(space_sprite_file(frame_chunks(23, 2, 2)));
  EXPECT_EQ(full.frame_count().get(), 23);

  std::vector<Bytes> chunks = frame_chunks(20, 2, 2);
  // Twenty frames outside and four inside the list make 24, so the limit has to hold over the
  // whole file and not for one list.
  chunks.push_back(list_chunk(frame_chunks(4, 2, 2)));
  expect_game_end([&] { load(space_sprite_file(chunks)); });
  ASSERT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, kTooManyFramesMessage, ~0u}}));
  // The load never returned, so its record is fetched from the heap fake. Its data and data_end
  // are already set by then.
  const SpaceSpriteFile refused = last_record();
  const BlobLoad& loaded = g_resource_blobs.loads.back();
  EXPECT_NE(refused.frame(22).get(), 0u);
  EXPECT_EQ(refused.frame(23).get(), 0u);
  EXPECT_EQ(refused.data().get(), loaded.block);
  EXPECT_EQ(refused.data_end().get(), loaded.block + loaded.size);
}

TEST_F(SpaceSpriteFiles, DamagedFilesEndTheGameWithoutReadingPastThem) {
  struct Case {
    std::string name;
    Bytes file;
    std::uint32_t message;  // kMalformed: the malformed-resource end
  };
  std::vector<Case> cases;
  // A chunk's length includes its own 8 bytes of tag and length, so 1 to 7 cannot be right. 0 is
  // left out because it ends the walk without an error.
  for (std::uint32_t length = 1; length < 8; ++length)
    cases.push_back({"chunk length " + std::to_string(length),
                     space_sprite_file({sprite_chunk(0x41424344, Bytes(8, 0), length)}),
                     kMalformed});
  // The chunk is 8 + 8 = 16 bytes and the last in the file, so 17 reaches one byte too far.
  cases.push_back({"a length past the end",
                   space_sprite_file({sprite_chunk(0x41424344, Bytes(8, 0), 17)}), kMalformed});
  cases.push_back({"a list past the end",
                   space_sprite_file({sprite_chunk(kSequenceListTag, Bytes(8, 0), 0x7FFFFFF0)}),
                   kMalformed});
  // 0x10000 times 0x10000 is 2^32, which is 0 in 32 bits and would pass for an empty frame.
  cases.push_back(
      {"frame sizes that wrap",
       space_sprite_file({frame_chunk(0x10000, 0x10000, {}), frame_chunk(0x10000, 0x10000, {})}),
       kMalformed});
  // Each frame alone fits: 0xFFFF times 0x8001 is 0x80007FFF. Two together are 0x10000FFFE, so it
  // is the sum over the frames that needs the check.
  cases.push_back(
      {"frame sizes past 32 bits in all",
       space_sprite_file({frame_chunk(0xFFFF, 0x8001, {}), frame_chunk(0xFFFF, 0x8001, {})}),
       kMalformed});
  Bytes cut_chunk = space_sprite_file({frame_chunk(1, 1, Bytes(5, 0))});
  cut_chunk.insert(cut_chunk.end(), {0x50, 0x4D, 0x4F});
  cases.push_back({"a chunk header cut short", cut_chunk, kMalformed});
  // A length of 0 ends the walk only after its chunk is handled, so the absent width and height
  // must be noticed first.
  cases.push_back({"a frame chunk without its size",
                   space_sprite_file({sprite_chunk(kSpaceSpriteFrameTag, {}, 0)}), kMalformed});
  Bytes cut_header = space_sprite_file({});
  cut_header.resize(8);
  cases.push_back({"a header cut short", cut_header, kNotSpriteFileMessage});
  Bytes wrong_tag = space_sprite_file({frame_chunk(1, 1, Bytes(5, 0))});
  wrong_tag[0] = 'S';
  cases.push_back({"another tag", wrong_tag, kNotSpriteFileMessage});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    expect_game_end([&] { load(c.file, "DAMAGED.SPR"); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    if (c.message == kMalformed) {
      EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
      // rfind with position 0 can match only at the start, so this tests a prefix; the rest of the
      // text may vary.
      EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message).rfind("Malformed resource", 0), 0u);
    } else {
      EXPECT_EQ(g_service_fakes.fatals[0], (FatalCall{0, c.message, ~0u}));
    }
  }
}

TEST_F(SpaceSpriteFiles, ANoRecordOrNoResourceEndsTheGame) {
  g_shell_fakes.alloc_fails = true;
  expect_game_end([&] { load(space_sprite_file({})); });
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, kNoRecordMessage, ~0u}}));
  // The record is allocated before the resource is asked for, so a failure there leaves nothing
  // loaded.
  EXPECT_TRUE(g_resource_blobs.loads.empty());

  g_service_fakes = {};
  g_shell_fakes.alloc_fails = false;
  expect_game_end([&] { game_call<GameFn::space_load_sprite_file>(guest_text("MISSING.SPR")); });
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, kNoResourceMessage, ~0u}}));
}

TEST_F(SpaceSpriteFiles, DecodingMakesEveryFrameABitmapOnceAndFreesTheLoadedData) {
  const SpaceSpriteFile file = load(space_sprite_file(frame_chunks(3, 5, 4)));
  // Decoding overwrites the frame addresses and the data address, so the old ones are kept for the
  // comparisons below.
  const std::vector<std::uint32_t> compressed = {file.frame(0).get(), file.frame(1).get(),
                                                 file.frame(2).get()};
  const std::uint32_t loaded = file.data().get();
  const std::uint32_t label = guest_text("frames");
  g_shell_fakes.allocs.clear();

  game_call<GameFn::space_decode_sprite_frames>(file.address(), label);

  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  // One block serves the three frames: 3 * 40 = 120 bytes. The bitmaps follow each other every 36
  // bytes, so they end at 108, while data_end below covers the whole 120.
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 3u * (5 * 4 + 20));
  EXPECT_EQ(g_shell_fakes.allocs[0].kind, label);
  const std::uint32_t block = file.data().get();
  const auto decodes = calls_of(GameFn::decode_packed_picture);
  ASSERT_EQ(decodes.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t bitmap = block + i * (5 * 4 + 16);
    EXPECT_EQ(decodes[i].arguments[0], 5u);
    EXPECT_EQ(decodes[i].arguments[1], 4u);
    EXPECT_EQ(decodes[i].arguments[2], compressed[i]);
    EXPECT_EQ(decodes[i].arguments[3], bitmap);
    // A decoded frame is addressed 4 bytes into its bitmap; drawing goes back by those 4 to reach
    // the start.
    EXPECT_EQ(file.frame(i).get(), bitmap + 4);
  }
  EXPECT_EQ(file.data_end().get(), block + 3 * (5 * 4 + 20));
  EXPECT_EQ(file.compressed().get(), 0);
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, loaded);
  // The loaded data is a blob of the resource fakes, no block of the heap.
  EXPECT_EQ(g_shell_fakes.bad_frees, std::vector<std::uint32_t>{loaded});
  g_shell_fakes.bad_frees.clear();

  // The file is no longer marked compressed, so a second call neither allocates nor decodes.
  game_call<GameFn::space_decode_sprite_frames>(file.address(), 0u);
  EXPECT_EQ(calls_of(GameFn::decode_packed_picture).size(), 3u);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 1u);
}

TEST_F(SpaceSpriteFiles, NoBlockForTheDecodedFramesEndsTheGame) {
  const SpaceSpriteFile file = load(space_sprite_file(frame_chunks(2, 3, 3)));
  g_shell_fakes.alloc_fails = true;
  expect_game_end([&] { game_call<GameFn::space_decode_sprite_frames>(file.address(), 0u); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_TRUE(calls_of(GameFn::decode_packed_picture).empty());
}

TEST_F(SpaceSpriteFiles, AFileWithoutFramesLoadsAndDrawsNothing) {
  const SpaceSpriteFile file = load(space_sprite_file({}));
  EXPECT_EQ(file.frame_count().get(), 0);
  EXPECT_EQ(game_call<GameFn::space_sprite_draw_next_frame>(file.address(), 10, 20), 0u);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(SpaceSpriteFiles, DrawingStepsTheFrameOnlyOnceTheClockHasPassedThePeriod) {
  const SpaceSpriteFile file = load(space_sprite_file(frame_chunks(3, 4, 2)));
  file.last_step().set(100);
  struct Step {
    std::uint32_t clock;
    std::uint32_t result;
    std::int32_t frame_after;
    std::int32_t last_step_after;
  };
  // The frame advances when clock - last_step is greater than 30: 130 - 100 is not, 131 - 100 is,
  // and 131 becomes the new start. At 193 the last of the three frames wraps to 0, and the result
  // is 0 instead of 1.
  const Step steps[] = {
      {130, 1, 0, 100}, {131, 1, 1, 131}, {150, 1, 1, 131}, {162, 1, 2, 162}, {193, 0, 0, 193}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.clock);
    set_game_clock(step.clock);
    const std::uint32_t shown =
        file.frame(static_cast<std::uint32_t>(file.current_frame().get())).get();
    clear_neighbour_calls();
    EXPECT_EQ(game_call<GameFn::space_sprite_draw_next_frame>(file.address(), 10, 20), step.result);
    EXPECT_EQ(file.current_frame().get(), step.frame_after);
    EXPECT_EQ(file.last_step().get(), step.last_step_after);
    ASSERT_EQ(neighbour_calls().size(), 2u);
    EXPECT_EQ(neighbour_calls()[0].function, GameFn::draw_packed_picture);
    EXPECT_EQ(arguments(neighbour_calls()[0], 5),
              (std::vector<std::uint32_t>{10, 20, 4, 2, shown}));
    EXPECT_EQ(neighbour_calls()[1].function, GameFn::mark_rect_dirty);
    EXPECT_EQ(arguments(neighbour_calls()[1], 4), (std::vector<std::uint32_t>{10, 20, 14, 22}));
  }
}

TEST_F(SpaceSpriteFiles, DecodedFramesAreDrawnAsTheirBitmapsAndAStrayIndexStartsAgain) {
  const SpaceSpriteFile file = made_file(2, 6, 3, false);
  file.current_frame().set(7);
  // With no time passed since the last step, the index can become 0 only through the range check
  // and not by an advance.
  file.last_step().set(static_cast<std::int32_t>(game_clock()));

  EXPECT_EQ(game_call<GameFn::space_sprite_draw_next_frame>(file.address(), 1, 2), 1u);

  ASSERT_EQ(calls_of(GameFn::draw_picture).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::draw_picture)[0].arguments[2], file.frame(0).get() - 4);
  EXPECT_EQ(file.current_frame().get(), 0);
}

TEST_F(SpaceSpriteFiles, FreeingReleasesTheDataAndTheRecordAndRefusesWhatIsNoLoadedFile) {
  const SpaceSpriteFile file = load(space_sprite_file(frame_chunks(1, 2, 2)));
  const std::uint32_t data = file.data().get();
  EXPECT_EQ(game_call<GameFn::space_free_sprite_file>(file.address()), 1u);
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{data});
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, file.address());
  // Clearing the tag is what lets a second free of the same record be recognised, as in the case
  // "freed before" below.
  EXPECT_EQ(file.tag().get(), 0u);
  EXPECT_TRUE(unreleased_blobs().empty());

  struct Case {
    const char* name;
    std::uint32_t record;
    std::uint32_t message;
  };
  const SpaceSpriteFile without_data = made_file(0, 0, 0, true);
  const Case cases[] = {{"null", 0, kFreeNoFileMessage},
                        {"freed before", file.address(), kFreeNoFileMessage},
                        {"no data", without_data.address(), kFreeNoDataMessage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    expect_game_end([&] { game_call<GameFn::space_free_sprite_file>(c.record); });
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, c.message, ~0u}}));
  }
}

TEST_F(SpaceSpriteFiles, TheOperationsWithoutCallersAnswerThroughTheMap) {
  const SpaceSpriteFile file = load(space_sprite_file(frame_chunks(2, 3, 2)));
  const auto call = [](GameFn function, auto... args) {
    return game_call_address(guest_address_of(function), args...);
  };
  EXPECT_EQ(call(GameFn::space_sprite_frame_slot, file.address(), 1), file.frame(1).get());
  EXPECT_EQ(call(GameFn::space_sprite_frame_slot, file.address(), 2), 0u);
  EXPECT_EQ(call(GameFn::space_sprite_frame_slot, file.address(), -1), 0u);

  file.current_frame().set(1);
  call(GameFn::space_sprite_rewind, file.address());
  EXPECT_EQ(file.current_frame().get(), 0);

  const std::uint32_t source = guest_buffer(6);
  poke_bytes(source, {1, 2, 3, 4, 5, 6});
  call(GameFn::space_sprite_copy_frame, file.address(), source, 0);
  // A frame of 3 x 2 takes 6 bytes; the seventh must keep its 0.
  EXPECT_EQ(peek_bytes(file.frame(0).get(), 7), (Bytes{1, 2, 3, 4, 5, 6, 0}));
  // The last frame's data holds its 4-byte picture header and 6 pixels:
  // a frame of 3 x 4 would run past the loaded data.
  file.height().set(4);
  // 12 bytes are asked for and 10 are there, so the copy is refused whole and the picture header
  // is left as it was.
  call(GameFn::space_sprite_copy_frame, file.address(), source, 1);
  EXPECT_EQ(peek_bytes(file.frame(1).get(), 4), (Bytes{0xFF, 0, 4, 0}));

  const std::uint32_t size_out = guest_buffer(4);
  const std::uint32_t data =
      call(GameFn::space_load_sprite_resource, guest_text("EFFECT.SPR"), size_out);
  EXPECT_EQ(data, g_resource_blobs.loads.back().block);
  EXPECT_EQ(rd32(size_out), g_resource_blobs.loads.back().size);
}

TEST_F(SpaceSpriteFiles, DecodedFramesAreNotCopiedOver) {
  const SpaceSpriteFile file = made_file(1, 2, 2, false);
  const std::uint32_t frame = guest_buffer(8);
  // The frame points to a buffer of zeros, where a copy of the source would show at once.
  file.frame(0).set(frame);
  const std::uint32_t source = guest_buffer(4);
  poke_bytes(source, {1, 2, 3, 4});
  game_call<GameFn::space_sprite_copy_frame>(file.address(), source, 0);
  EXPECT_EQ(peek_bytes(frame, 4), Bytes(4, 0));
}

TEST_F(SpaceSpriteFiles, EveryFunctionIsBound) {
  EXPECT_TRUE(
      unbound_game_functions(
          std::vector<GameFn>{GameFn::space_load_sprite_file, GameFn::space_parse_sprite_file,
                              GameFn::space_load_sprite_resource, GameFn::space_free_sprite_file,
                              GameFn::space_sprite_draw_next_frame, GameFn::space_sprite_rewind,
                              GameFn::space_sprite_frame_slot, GameFn::space_decode_sprite_frames,
                              GameFn::space_sprite_copy_frame})
          .empty());
}

}  // namespace
