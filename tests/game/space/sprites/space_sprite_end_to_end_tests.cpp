// A sprite file and a GIF picture stored in the game's archive, loaded by name
// through the real resource layer and picture stream, decoded by the real
// decoders, and the sprite drawn into the real frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/space_sprite_builder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kWidth = 7;
constexpr std::uint32_t kHeight = 5;

// Sets up, on top of the archive fixture, the tables and strings in guest memory that the real
// decoders and the picture loader read.
class SpaceSpriteEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_inflate_tables();
    poke_picture_library_data();
    // The picture loader finds its open mode and the three endings at these addresses. They lie
    // end to end: "rb" with its terminator fills 3 bytes from 0x4FBFAC, so GIF starts at 0x4FBFAF.
    poke_text(0x4FBFAC, "rb");
    poke_text(0x4FBFAF, "GIF");
    poke_text(0x4FBFB3, "LBM");
    poke_text(0x4FBFB7, "PCX");
    VideoFixture::poke_drawing_image();
    VideoFixture::describe_frame();
  }
};

TEST_F(SpaceSpriteEndToEnd, ASpriteFromTheArchiveIsDrawnAndAPictureLoadedAsStored) {
  // Two frames; the key colour of the compressed pictures is none of theirs.
  const Bytes first = noisy_pixels(kWidth * kHeight, 200, 3);
  const Bytes second = noisy_pixels(kWidth * kHeight, 200, 4);
  // The second frame sits inside a list chunk, so the loader has to find frames at both levels of
  // the file.
  const Bytes sprite = space_sprite_file(
      {frame_chunk(kWidth, kHeight, keyed_raw_picture(first, 250)),
       list_chunk({frame_chunk(kWidth, kHeight, keyed_raw_picture(second, 250))})});
  const Bytes picture_pixels = noisy_pixels(9 * 6, 16, 5);
  install_archive({{"BLAST.SPR", sprite, 8},
                   {"DENT.GIF", build_gif(single_image_gif(9, 6, 4, picture_pixels)), 0}});

  const SpaceSpriteFile file(
      game_call_address(guest_address_of(GameFn::space_load_sprite_file), guest_text("BLAST.SPR")));
  ASSERT_EQ(file.frame_count().get(), 2);
  game_call<GameFn::space_decode_sprite_frames>(file.address(), 0u);
  // A fresh file has its last step at 0 and a period of 30, so at clock 1000 the first draw shows
  // frame 0 and moves on, and the second shows frame 1 beside it, 7 pixels to the right.
  wr32(kGameClock, 1000);
  game_call<GameFn::space_sprite_draw_next_frame>(file.address(), 100, 50);
  game_call<GameFn::space_sprite_draw_next_frame>(file.address(), 100 + kWidth, 50);

  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::vector<std::uint8_t> row = VideoFixture::frame_row(50 + y);
    const auto row_of = [y](const Bytes& pixels) {
      // For y = 2 this takes pixels 14 up to but not including 21.
      return Bytes(pixels.begin() + y * kWidth, pixels.begin() + (y + 1) * kWidth);
    };
    EXPECT_EQ(Bytes(row.begin() + 100, row.begin() + 100 + kWidth), row_of(first)) << y;
    EXPECT_EQ(Bytes(row.begin() + 100 + kWidth, row.begin() + 100 + 2 * kWidth), row_of(second))
        << y;
  }
  EXPECT_EQ(game_call<GameFn::space_free_sprite_file>(file.address()), 1u);

  // The archive stores DENT.GIF; the lookup must get there from a path with folders and small
  // letters.
  const Picture picture(game_call_address(guest_address_of(GameFn::picture_load_by_extension),
                                          guest_text("D:\\SPACE\\dent.gif")));
  ASSERT_NE(picture.address(), 0u);
  EXPECT_EQ(picture.width().get(), 9);
  EXPECT_EQ(picture.height().get(), 6);
  EXPECT_EQ(peek_bytes(picture.pixels().get(), picture_pixels.size()), picture_pixels);
  game_call<GameFn::picture_free_loaded>(picture.address());
}

}  // namespace
