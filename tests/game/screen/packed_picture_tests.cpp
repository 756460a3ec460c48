/*
 * Encodes pictures in the packed formats, pokes them into guest memory at kPicture, runs the
 * game's decoders and drawers on them and compares the results byte for byte. A decoder writes a
 * 16-bit width, a 16-bit height and the pixels to kDestination, where guard bytes laid beforehand
 * reveal a write past the end or a pixel left alone. A drawer writes to the frame instead, so
 * those tests enter the wanted pixels through expected() and then let check_frame() compare. SetUp
 * puts the code tables into guest memory before a test body runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"
#include "tests/game/screen/packed_picture_builder.h"

namespace {

using packed_test::Bytes;
using packed_test::PrefixStream;
using packed_test::TwoBitStream;

// Filler for memory that a decoder has to leave alone. The keyed copy test also uses it to show
// which pixels were skipped.
constexpr std::uint8_t kBitmapGuard = 0xEE;
constexpr std::uint32_t kBitmapGuardBytes = 64;
// Values of the kind in a picture's header. Kinds 1 and 2 hold coded streams, kind 4 holds raw
// pixels with a key colour; the tests expect kinds 0 and 5 to write nothing.
constexpr std::uint16_t kPrefixCodedKind = 1;
constexpr std::uint16_t kTwoBitKind = 2;
constexpr std::uint16_t kKeyedRawKind = 4;

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Both sizes are stored low byte first, so a width of 301 becomes 2D 01 and a height of -2 becomes
// FE FF. With no pixels the result is the four header bytes alone.
Bytes expected_bitmap(std::int32_t width, std::int32_t height, const Bytes& pixels) {
  return joined({{static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                  static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)},
                 pixels});
}

// Every kind other than kPrefixCodedKind gets the two-bit coding, so this serves kinds 1 and 2
// only; kind 4 pictures are built directly with packed_picture.
Bytes encode_picture(std::uint16_t kind, const Bytes& image, std::int32_t width,
                     std::uint8_t base) {
  return packed_test::packed_picture(kind, base,
                                     kind == kPrefixCodedKind
                                         ? packed_test::encode_prefix_coded(image, width, base)
                                         : packed_test::encode_two_bit(image, base));
}

// Fixture for the decoders and drawers. The expectations for memory include pixels of the base
// colour, those for the frame leave them out, because drawing treats the base colour as
// transparent.
class PackedPictures : public DrawingTest {
 protected:
  static constexpr std::uint32_t kDestination = kBuffer;

  void SetUp() override {
    DrawingTest::SetUp();
    // Poked again for each test, so a test may overwrite a table entry without affecting the
    // others.
    packed_test::poke_code_tables();
  }

  // Guard bytes over the destination, its bitmap and kBitmapGuardBytes after it.
  static void guard_destination(std::size_t expected_bitmap) {
    // The size counts the four header bytes as well as the pixels, so callers pass 4 + width *
    // height.
    poke_bytes(kDestination, Bytes(expected_bitmap + kBitmapGuardBytes, kBitmapGuard));
  }
  // Expects `bytes` at the destination and guard bytes after them.
  static void expect_destination(const Bytes& bytes) {
    // With empty `bytes` the guard check starts at kDestination itself, which is how a case that
    // must write nothing is verified.
    EXPECT_EQ(peek_bytes(kDestination, bytes.size()), bytes);
    EXPECT_EQ(
        peek_bytes(kDestination + static_cast<std::uint32_t>(bytes.size()), kBitmapGuardBytes),
        Bytes(kBitmapGuardBytes, kBitmapGuard))
        << "written past the bitmap";
  }

  // The pixels of an image of `width` columns at (x, y) that are not the
  // base colour, on the frame's rows and columns.
  void expect_image(std::int32_t x, std::int32_t y, std::int32_t width, const Bytes& image,
                    std::uint8_t base) {
    // The index is split into column and row by the picture's width: with 60 columns, pixel 65 is
    // column 5 of row 1. At x = -30 that column falls on -25 and is skipped.
    for (std::size_t at = 0; at < image.size(); ++at) {
      const std::int32_t fx = x + static_cast<std::int32_t>(at % static_cast<std::size_t>(width));
      const std::int32_t fy = y + static_cast<std::int32_t>(at / static_cast<std::size_t>(width));
      // The range test has to come before expected(), which is given frame coordinates only.
      if (image[at] != base && fx >= 0 && fx < kWidth && fy >= 0 && fy < kHeight)
        expected(fx, fy) = image[at];
    }
  }
};

// Round trips.

TEST_F(PackedPictures, RandomImagesDecodeToTheExactBitmapWithNothingWrittenAfterIt) {
  struct Case {
    std::uint16_t kind;
    // A GameFn goes into game_call as a template argument, so the value held here can only select
    // a branch in the loop below.
    GameFn decoder;
    std::uint32_t seed;
    std::int32_t width, height;
    std::uint8_t base;
  };
  // The sizes include a single column, a width above 255 that needs both header bytes, and widths
  // that are not multiples of 4; the bases lie on both sides of 0x80.
  const Case cases[] = {
      {kPrefixCodedKind, GameFn::decode_packed_picture, 1, 64, 48, 0x00},
      {kPrefixCodedKind, GameFn::decode_packed_picture, 2, 17, 31, 0x85},
      {kPrefixCodedKind, GameFn::decode_packed_picture, 3, 301, 7, 0x2A},
      {kPrefixCodedKind, GameFn::decode_packed_picture, 4, 1, 200, 0xFF},
      {kTwoBitKind, GameFn::decode_packed_picture, 5, 64, 48, 0x00},
      {kTwoBitKind, GameFn::decode_packed_picture, 6, 23, 9, 0x90},
      {kTwoBitKind, GameFn::decode_two_bit_picture, 7, 100, 30, 0x11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const Bytes image = packed_test::random_image(c.seed, c.width, c.height, c.base);
    const Bytes picture = encode_picture(c.kind, image, c.width, c.base);
    // Checks the test's own encoder against the reference decoder first. ASSERT ends the test
    // here, so a later mismatch points at the game's decoder and not at a badly built picture.
    ASSERT_EQ(packed_test::reference_decode(picture, c.width, c.height), image);
    poke_bytes(kPicture, picture);
    guard_destination(4 + image.size());
    if (c.decoder == GameFn::decode_packed_picture)
      game_call<GameFn::decode_packed_picture>(c.width, c.height, kPicture, kDestination);
    else
      game_call<GameFn::decode_two_bit_picture>(c.width, c.height, kPicture, kDestination);
    expect_destination(expected_bitmap(c.width, c.height, image));
  }
}

TEST_F(PackedPictures, RandomImagesDrawOntoTheFrameLeavingTheBaseColourAndTheRowsBelowIt) {
  struct Case {
    std::uint16_t kind;
    GameFn drawer;
    std::uint32_t seed;
    std::int32_t x, y, width, height;
    std::uint8_t base;
  };
  // Seed 13 starts at row 450 with 60 rows, and seed 15 at row 470 with 30 rows, so 30 and 10 rows
  // are in the frame. Seed 15 also ends exactly at the right edge, 500 + 140 = 640.
  const Case cases[] = {
      {kPrefixCodedKind, GameFn::draw_packed_picture, 11, 0, 0, 64, 48, 0x00},
      {kPrefixCodedKind, GameFn::draw_packed_picture, 12, 101, 37, 77, 20, 0x85},
      {kPrefixCodedKind, GameFn::draw_packed_picture, 13, 600, 450, 40, 60, 0x2A},  // 30 rows show
      {kTwoBitKind, GameFn::draw_packed_picture, 14, 3, 5, 64, 48, 0x00},
      {kTwoBitKind, GameFn::draw_two_bit_picture, 15, 500, 470, 140, 30, 0x90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const Bytes image = packed_test::random_image(c.seed, c.width, c.height, c.base);
    poke_bytes(kPicture, encode_picture(c.kind, image, c.width, c.base));
    if (c.drawer == GameFn::draw_packed_picture)
      game_call<GameFn::draw_packed_picture>(c.x, c.y, c.width, c.height, kPicture);
    else
      game_call<GameFn::draw_two_bit_picture>(c.x, c.y, c.width, c.height, kPicture);
    // Rows below the frame are dropped from the expectation here, so a drawer that went on past
    // the last row would have to do so without changing what check_frame() looks at.
    expect_image(c.x, c.y, c.width, image, c.base);
    check_frame();
    reset_frame();
  }
}

TEST_F(PackedPictures, AWidthRunStartedInMidRowWrapsIntoTheNextRow) {
  // A 10-wide picture: 4 pixels, a width run (10 pixels of the base), 6
  // pixels: the width run covers the rest of row 0 and 4 pixels of row 1.
  PrefixStream stream;
  stream.long_run(0x31, 4);
  // The run is one picture width long wherever it starts. From column 4 it covers columns 4 to 9
  // of row 0 and 0 to 3 of row 1, and the 6 pixels after it end the 20 pixel picture.
  stream.width_run();
  stream.long_run(0x32, 6);
  const Bytes picture = packed_test::packed_picture(kPrefixCodedKind, 0x07, stream.bytes());
  poke_bytes(kPicture, picture);
  game_call<GameFn::draw_packed_picture>(20, 30, 10, 2, kPicture);
  // The ten pixels of the width run are the base 0x07 and are not entered, as the frame has to
  // show through them. The decode below does expect them as bytes.
  for (std::int32_t i = 0; i < 4; ++i) expected(20 + i, 30) = 0x31;
  for (std::int32_t i = 4; i < 10; ++i) expected(20 + i, 31) = 0x32;
  check_frame();

  guard_destination(4 + 20);
  game_call<GameFn::decode_packed_picture>(10, 2, kPicture, kDestination);
  expect_destination(
      expected_bitmap(10, 2, joined({Bytes(4, 0x31), Bytes(10, 0x07), Bytes(6, 0x32)})));
}

// The codes' edge cases, into memory.

struct PackedMemoryCase {
  const char* what;
  Bytes picture;
  std::int32_t width, height;
  std::optional<Bytes> bitmap;  // none: nothing written
};

// `codes` is a plain function pointer, so the lambdas passed in cannot capture. `unexamined` goes
// into the header byte that one of the cases below shows to have no effect.
Bytes prefix_coded_picture(std::uint8_t base, void (*codes)(PrefixStream&),
                           std::uint8_t unexamined = 0) {
  PrefixStream stream;
  codes(stream);
  return packed_test::packed_picture(kPrefixCodedKind, base, stream.bytes(), unexamined);
}

TEST_F(PackedPictures, CodesDecodeAsTheFormatSays) {
  // The step argument of a delta code is one less than the change: 0 moves by 1 and 3 moves by 4.
  // Before any pixel the previous value is 0xFF, so up by 1 wraps to 0x00 and down by 4 gives
  // 0xFB.
  const PackedMemoryCase cases[] = {
      {"a first delta pixel up by 1 starts from 0xFF",
       prefix_coded_picture(0x40, [](PrefixStream& s) { s.delta_pixel(false, 0); }), 1, 1,
       Bytes{0x00}},
      {"a first delta pixel down by 4",
       prefix_coded_picture(0x40, [](PrefixStream& s) { s.delta_pixel(true, 3); }), 1, 1,
       Bytes{0xFB}},
      {"a delta run after a base run counts from the base colour",
       prefix_coded_picture(0x40,
                            [](PrefixStream& s) {
                              s.long_run(0x10, 1);
                              s.base_run(2);
                              // The base run made 0x40 the previous pixel, so a step argument of 1
                              // gives 0x42. The next code goes down by 1 from there to 0x41.
                              s.delta_run(false, 1, 3);
                              s.delta_run(true, 0, 1);
                            }),
       7, 1, Bytes{0x10, 0x40, 0x40, 0x42, 0x42, 0x42, 0x41}},
      {"a high pair of two, then a run after it",
       prefix_coded_picture(0x40,
                            [](PrefixStream& s) {
                              // High codes add 0x80 to their value: 5 becomes 0x85, 0x7F becomes
                              // 0xFF and 0 becomes 0x80.
                              s.high_pair(5, 2);
                              s.high_run(0x7F, 3);
                              s.high_pair(0, 1);
                            }),
       6, 1, Bytes{0x85, 0x85, 0xFF, 0xFF, 0xFF, 0x80}},
      {"the header byte 1 has no effect",
       prefix_coded_picture(
           0x40, [](PrefixStream& s) { s.long_run(0x22, 3); }, 0xC3),
       3, 1, Bytes{0x22, 0x22, 0x22}},
      {"width x height of 0: the header only",
       prefix_coded_picture(0x40, [](PrefixStream& s) { s.long_run(0x22, 3); }), 0, 5, Bytes{}},
      {"a kind not 1 to 4 writes nothing", packed_test::packed_picture(5, 0, Bytes(8, 0x11)), 2, 2,
       std::nullopt},
      {"kind 0 writes nothing", packed_test::packed_picture(0, 0, Bytes(8, 0x11)), 2, 2,
       std::nullopt},
  };
  for (const PackedMemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The zeros fix what follows the stream; otherwise bytes of a longer picture from an earlier
    // case could still be there.
    poke_bytes(kPicture, joined({c.picture, Bytes(8, 0)}));
    const std::size_t pixels = static_cast<std::size_t>(c.width * c.height);
    guard_destination(4 + pixels);
    game_call<GameFn::decode_packed_picture>(c.width, c.height, kPicture, kDestination);
    expect_destination(c.bitmap ? expected_bitmap(c.width, c.height, *c.bitmap) : Bytes{});
  }
}

TEST_F(PackedPictures, AnAliasIsFollowedOnceAndItsParameterHasNoEffect) {
  // An alias names its target by the distance back from itself, so the target is placed below
  // kPicture. It has to be shorter than this distance, or the alias would overwrite its end.
  constexpr std::uint32_t kTargetDistance = 0x100;
  const Bytes target = prefix_coded_picture(0x40, [](PrefixStream& s) {
    s.long_run(0x22, 2);
    s.base_run(1);
  });
  struct Case {
    const char* what;
    Bytes target;
    std::optional<Bytes> bitmap;
  };
  // Only a target of kind 1 is decoded here. In the last case the first alias leads to a second
  // one, which is not followed, so memory and frame stay as they are.
  const Case cases[] = {
      {"an alias of a kind-1 picture", target, Bytes{0x22, 0x22, 0x40}},
      {"an alias of a kind-4 picture", packed_test::packed_picture(kKeyedRawKind, 0, Bytes(3, 1)),
       std::nullopt},
      {"an alias of an alias", packed_test::alias_picture(0x10), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_bytes(kPicture - kTargetDistance, c.target);
    poke_bytes(kPicture, packed_test::alias_picture(kTargetDistance, 0x99));
    guard_destination(4 + 3);
    game_call<GameFn::decode_packed_picture>(3, 1, kPicture, kDestination);
    expect_destination(c.bitmap ? expected_bitmap(3, 1, *c.bitmap) : Bytes{});

    game_call<GameFn::draw_packed_picture>(5, 6, 3, 1, kPicture);
    // Only two pixels are entered because the third is the base colour. The frame is not reset
    // between cases, so the later ones, which draw nothing, still have to find these two pixels.
    if (c.bitmap) expected(5, 6) = expected(6, 6) = 0x22;
    check_frame();
  }
}

TEST_F(PackedPictures, TheAliasResolvedIsStoredInTheDataArgument) {
  poke_bytes(kPicture - 0x20,
             prefix_coded_picture(0x40, [](PrefixStream& s) { s.long_run(1, 1); }));
  poke_bytes(kPicture, packed_test::alias_picture(0x20));
  // Taken once and used for both calls, which relies on a call leaving esp where it was. The
  // argument slots then lie just below it and can still be read.
  const std::uint32_t esp = g_cpu.esp;
  game_call<GameFn::decode_packed_picture>(1, 1, kPicture, kDestination);
  // Four arguments take 16 bytes and the picture is the third, at offset 8. For the drawer five
  // arguments take 20 bytes and the picture is the fifth, at offset 16.
  EXPECT_EQ(rd32(esp - 16 + 8), kPicture - 0x20);
  game_call<GameFn::draw_packed_picture>(0, 0, 1, 1, kPicture);
  EXPECT_EQ(rd32(esp - 20 + 16), kPicture - 0x20);
}

TEST_F(PackedPictures, TheKeyedCopyKeepsTheDestinationUnderKeyPixels) {
  const Bytes pixels{0x05, 0x0D, 0x07, 0x0D, 0x0D, 0x0A};
  // For this kind the base byte of the header, 0x0D, is the key colour.
  poke_bytes(kPicture, packed_test::packed_picture(kKeyedRawKind, 0x0D, pixels, 0x55));
  for (const GameFn copy : {GameFn::decode_packed_picture, GameFn::decode_keyed_picture}) {
    guard_destination(4 + pixels.size());
    if (copy == GameFn::decode_packed_picture)
      game_call<GameFn::decode_packed_picture>(3, 2, kPicture, kDestination);
    else
      game_call<GameFn::decode_keyed_picture>(3, 2, kPicture, kDestination);
    // The three key pixels keep the guard value, which shows that the copy skips them and does not
    // write the key or a zero.
    expect_destination(
        expected_bitmap(3, 2, {0x05, kBitmapGuard, 0x07, kBitmapGuard, kBitmapGuard, 0x0A}));
  }
  // A height of zero or less still writes the header, with the height as given, but no pixels.
  for (const std::int32_t height : {0, -2}) {
    guard_destination(4);
    game_call<GameFn::decode_keyed_picture>(3, height, kPicture, kDestination);
    expect_destination(expected_bitmap(3, height, {}));
  }
}

// The codes' edge cases, on the frame.

TEST_F(PackedPictures, ALongRunWrapsRowsAndStopsAfterTheRowsLeft) {
  // 250 pixels in a 100-wide picture from column 0: two rows and 50 pixels.
  PrefixStream stream;
  stream.long_run(0x33, 250);
  // Fills columns 50 to 99 of the third row, so a long run that stopped too soon or ran too far
  // would displace it.
  stream.long_run(0x34, 50);
  poke_bytes(kPicture, packed_test::packed_picture(kPrefixCodedKind, 0, stream.bytes()));
  game_call<GameFn::draw_packed_picture>(0, 10, 100, 3, kPicture);
  for (std::int32_t at = 0; at < 300; ++at)
    expected(at % 100, 10 + at / 100) = at < 250 ? 0x33 : 0x34;
  check_frame();

  // Two rows left: the decoder stops after the second row.
  reset_frame();
  // Two rows hold 200 pixels, so the first run is cut at 200 of its 250 and the 0x34 run has no
  // place left.
  game_call<GameFn::draw_packed_picture>(0, kHeight - 2, 100, 3, kPicture);
  for (std::int32_t at = 0; at < 200; ++at) expected(at % 100, kHeight - 2 + at / 100) = 0x33;
  check_frame();
}

TEST_F(PackedPictures, RunsThatComeOutInTheBaseColourLeaveTheFrame) {
  PrefixStream stream;
  stream.long_run(0x40, 3);  // a literal of the base colour
  stream.long_run(0x3F, 1);
  // Up by 1 from 0x3F gives 0x40, the base, so column 54 keeps the background. The value still
  // counts as the previous pixel, and the delta run after it comes out as 0x41.
  stream.delta_pixel(false, 0);  // lands on the base colour
  stream.delta_run(false, 0, 2);
  poke_bytes(kPicture, packed_test::packed_picture(kPrefixCodedKind, 0x40, stream.bytes()));
  game_call<GameFn::draw_packed_picture>(50, 60, 7, 1, kPicture);
  expected(53, 60) = 0x3F;
  expected(55, 60) = expected(56, 60) = 0x41;
  check_frame();
}

// The drawer ignores the kind that decode_packed_picture copies with a key.
TEST_F(PackedPictures, KindFourOnTheFrameDrawsNothing) {
  poke_bytes(kPicture, packed_test::packed_picture(kKeyedRawKind, 0, Bytes(16, 0x22)));
  game_call<GameFn::draw_packed_picture>(0, 0, 4, 4, kPicture);
  check_frame();
}

// Data and places outside the limits that callers keep.

TEST_F(PackedPictures, OverlongRunsAndStreamsThatEndEarlyWriteNothingPastTheBitmap) {
  PrefixStream overlong;
  overlong.long_run(0x21, 5);
  overlong.long_run(0x22, 200);  // 10 pixels were left
  overlong.width_run();
  TwoBitStream overlong_two;
  overlong_two.long_run(0x23, 256);
  // Seven pixels for a picture of 15, so the decoder reads on into whatever bytes follow the
  // stream.
  const Bytes early = packed_test::encode_prefix_coded(Bytes(7, 0x24), 15, 0);
  struct Case {
    const char* what;
    Bytes picture;
    Bytes pixels;
  };
  const Case cases[] = {
      {"kind 1", packed_test::packed_picture(kPrefixCodedKind, 0, overlong.bytes()),
       joined({Bytes(5, 0x21), Bytes(10, 0x22)})},
      {"kind 2", packed_test::packed_picture(kTwoBitKind, 0, overlong_two.bytes()),
       Bytes(15, 0x23)},
      // Other codes follow the picture's data.
      {"a stream that ends early",
       joined({packed_test::packed_picture(kPrefixCodedKind, 0, early), Bytes(16, 0xFF)}),
       Bytes(7, 0x24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_bytes(kPicture, c.picture);
    guard_destination(4 + 15);
    game_call<GameFn::decode_packed_picture>(5, 3, kPicture, kDestination);
    // Only the pixels that the stream defines are compared. For the early end that is 7 of 15; the
    // other 8 depend on the bytes read afterwards and may hold anything, as long as the guard
    // stays whole.
    const Bytes written = peek_bytes(kDestination + 4, c.pixels.size());
    EXPECT_EQ(written, c.pixels);
    EXPECT_EQ(peek_bytes(kDestination + 4 + 15, kBitmapGuardBytes),
              Bytes(kBitmapGuardBytes, kBitmapGuard));
  }
}

TEST_F(PackedPictures, PicturesPartlyOutsideTheFrameDrawOnlyTheirPartInside) {
  const Bytes image = packed_test::random_image(21, 60, 10, 0x00);
  poke_bytes(kPicture, encode_picture(kPrefixCodedKind, image, 60, 0x00));
  struct Case {
    std::int32_t x, y;
  };
  // At x = -30 picture columns 30 to 59 show, at x = 610 columns 0 to 29; at -100 and 700 no
  // column is in the frame.
  for (const Case c : {Case{-30, 100}, Case{610, 200}, Case{-100, 5}, Case{700, 5}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    game_call<GameFn::draw_packed_picture>(c.x, c.y, 60, 10, kPicture);
    expect_image(c.x, c.y, 60, image, 0x00);
    check_frame();
    reset_frame();
  }
  // Rows are not cut at the top as columns are at the left: at y = -1 nine of the ten rows would
  // reach the frame, yet nothing is drawn.
  for (const std::int32_t y : {-1, -100, kHeight, 100000}) {
    game_call<GameFn::draw_packed_picture>(10, y, 60, 10, kPicture);
    check_frame();
  }
  // A width of zero or less draws nothing; one check covers both calls.
  game_call<GameFn::draw_packed_picture>(10, 10, 0, 10, kPicture);
  game_call<GameFn::draw_packed_picture>(10, 10, -5, 10, kPicture);
  check_frame();
}

TEST_F(PackedPictures, ATableEntryThatIsNoActionGoesToTheJumpDispatcher) {
  // Replaces entry 32, at four bytes an entry, with an address that is not one of the decoder's
  // actions.
  wr32(0x503F88 + 4 * 32, 0x410004);  // the delta pixel's entries
  poke_bytes(kPicture, prefix_coded_picture(0, [](PrefixStream& s) { s.delta_pixel(false, 0); }));
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run and the
  // logged message can be counted afterwards.
  EXPECT_EXIT(game_call<GameFn::decode_packed_picture>(1, 1, kPicture, kDestination),
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("FATAL: jump to unknown code 00410004"), 1u);
}

}  // namespace
