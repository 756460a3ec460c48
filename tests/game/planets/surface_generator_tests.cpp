#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/planets/background_service.h"
#include "game/planets/clouded_surface.h"
#include "game/planets/surface_primitives.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Serves twice: SetUp fakes each of these so that it draws nothing, and the order test uses the
// list to pick their calls out of the recorder's log.
const GameFn kClassPasses[] = {
    GameFn::surface_pass_cratered,     GameFn::surface_pass_banded_spots,
    GameFn::surface_pass_banded_noise, GameFn::surface_pass_banded_trails,
    GameFn::surface_pass_clouded,      GameFn::surface_halve,
    GameFn::height_map_generate,
};

// Differs from the 0 of a cleared surface, so a first generation that skipped the clearing would
// leave it visible.
constexpr std::uint8_t kStaleSurfaceByte = 0x55;

// A guarded heap; of the generator's neighbours: the palette pass writes colour bytes 0,
// 1, 2 ... (each component its offset in the block, modulo 256), the
// passes of the classes and the background service only record their calls.
class SurfaceGenerator : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    // Placed before the picture is allocated, so that the picture comes from the freshly reset,
    // guarded heap.
    reset_shell_heap_fakes(true);
    game_call<GameFn::planet_alloc_picture>(kTestView);
    const std::uint32_t picture = view().picture().get();
    poke_bytes(picture + kPlanetPictureHeaderBytes,
               std::vector<std::uint8_t>(kSurfaceMapBytes, kStaleSurfaceByte));
    recorder_.fake(GameFn::planet_build_palette, 2, [](const RecordedCall&) {
      for (std::uint32_t i = 0; i < 3 * kPlanetColourCount; ++i)
        wr8(view().colour(0) + i, static_cast<std::uint8_t>(i));
      return 0u;
    });
    for (const GameFn pass : kClassPasses) recorder_.fake(pass, 1);
    recorder_.fake(GameFn::service_sound_and_ui, 1);
    // Records the seed and still passes it to the library generator, so later draws follow from
    // it.
    recorder_.fake(GameFn::srand, 1, [](const RecordedCall& call) {
      crt_srand(call.arguments[0]);
      return 0u;
    });
    recorder_.fake(GameFn::set_palette_range, 4);
    recorder_.fake(GameFn::planet_remap_surface, 1);
  }

  static void generate(std::uint32_t remap = 0) {
    game_call<GameFn::generate_planet_surface>(kTestView, remap);
  }

  static std::uint32_t pixels() { return view().picture().get() + kPlanetPictureHeaderBytes; }
};

TEST_F(SurfaceGenerator, TheIdentityWordsGiveTheSeedAndItsClass) {
  struct Case {
    std::int16_t high, mid, low;
    std::int32_t seed;
    std::int16_t palette_code;
  };
  // The seed is 4096 * high + 256 * mid + low with signed words: 1, 2, 3 give 4096 + 512 + 3 =
  // 4611, and 0, 15, 0x7FFF give 3840 + 32767 = 36607. The parts are added, not joined as bits, so
  // a low word of -1 gives -1.
  const Case cases[] = {
      {0, 0, 0, 0, 1000},      {0, 0, -1, -1, 1001},         {1, 2, 3, 4611, -5},
      {-1, 0, 0, -4096, 1003}, {0, 15, 0x7FFF, 36607, 8000},
  };
  for (const Case& c : cases) {
    // The entry is poked for the expected seed, so the right palette code is found only if the
    // generator derives the same class from the identity.
    poke_class(c.seed, c.palette_code, 'x');
    set_identity(c.high, c.mid, c.low);
    recorder_.clear();
    generate();
    EXPECT_EQ(view().seed().get(), c.seed);
    const auto seed = static_cast<std::uint32_t>(c.seed);
    // The code travels sign-extended: -5 is expected as 0xFFFFFFFB in the recorded argument.
    const auto code = static_cast<std::uint32_t>(std::int32_t{c.palette_code});
    // The comparison keeps the order of calls: the palette is built before the generator is seeded
    // with the planet's seed.
    EXPECT_EQ(recorder_.calls_among({GameFn::planet_build_palette, GameFn::srand}),
              (std::vector<RecordedCall>{{GameFn::planet_build_palette, {kTestView, code}},
                                         {GameFn::srand, {seed}}}))
        << c.seed;
  }
  EXPECT_EQ(view().width().get(), 256);
  EXPECT_EQ(view().height().get(), 168);
  EXPECT_EQ(view().tally().get(), 3);
  EXPECT_EQ(kSurfaceWidth.get(), 256);
  EXPECT_EQ(kSurfaceHeight.get(), 168);
}

TEST_F(SurfaceGenerator, TheHeightScaleIsTheClassScaleTimesTheBaseRoundedToAFloat) {
  poke_class(0, 1, 'x').scale().set(1.0 / 3.0);
  kHeightScaleBase.set(3.0000001);
  generate();
  // The expected product is formed in long double and rounded once, straight to float. Rounding to
  // double in between could give another last bit where long double is wider.
  EXPECT_EQ(kHeightScale.get(),
            static_cast<float>(3.0000001L * static_cast<long double>(1.0 / 3.0)));
}

TEST_F(SurfaceGenerator, EachClassLetterRunsItsPassesInOrderOnAClearedSurface) {
  struct Case {
    char letter;
    std::vector<GameFn> passes;
    bool height_map;
  };
  // The letter s runs the passes of c, and x stands for a letter that has none. Only n does
  // without the separate height map block, so no allocation is expected for it.
  const Case cases[] = {
      {'m', {GameFn::surface_pass_cratered, GameFn::surface_halve}, true},
      {'b', {GameFn::surface_pass_banded_spots}, true},
      {'c', {GameFn::height_map_generate, GameFn::surface_pass_clouded}, true},
      {'a', {GameFn::surface_pass_banded_noise}, true},
      {'y', {GameFn::surface_pass_banded_trails}, true},
      {'n', {GameFn::height_map_generate, GameFn::surface_halve}, false},
      {'s', {GameFn::height_map_generate, GameFn::surface_pass_clouded}, true},
      {'x', {}, true},
  };
  for (const Case& c : cases) {
    // The entry is kept because generating may rewrite its letter, which is checked at the end of
    // the turn.
    const PlanetClass entry = poke_class(0, 1, c.letter);
    recorder_.clear();
    g_shell_fakes.allocs.clear();
    g_shell_fakes.frees.clear();
    view().height_map().set(0);

    generate();

    std::vector<RecordedCall> expected;
    for (const GameFn pass : c.passes) expected.push_back({pass, {kTestView}});
    // The background service runs once after the passes, also for the letter that has no pass.
    expected.push_back({GameFn::service_sound_and_ui, {1}});
    // The recorder also logs the palette, seeding and loading calls. Only the watched functions
    // are compared, in the order in which they were called.
    std::vector<GameFn> watched(std::begin(kClassPasses), std::end(kClassPasses));
    watched.push_back(GameFn::service_sound_and_ui);
    std::vector<RecordedCall> seen;
    for (const RecordedCall& call : recorder_.calls()) {
      if (std::ranges::find(watched, call.function) != watched.end()) seen.push_back(call);
    }
    EXPECT_EQ(seen, expected) << c.letter;
    if (c.height_map) {
      ASSERT_EQ(g_shell_fakes.allocs.size(), 1u) << c.letter;
      EXPECT_EQ(g_shell_fakes.allocs[0], (AllocCall{65536, 0x4F64F9, 0x4F64E4, 1121}));
      ASSERT_EQ(g_shell_fakes.frees.size(), 1u) << c.letter;
      // The list of blocks is not cleared between the cases, so its last element is the block
      // allocated most recently: the height map of this case.
      EXPECT_EQ(g_shell_fakes.frees[0],
                (FreeCall{g_shell_fakes.blocks.back().address, 0x4F64FF, 1167}));
    } else {
      EXPECT_TRUE(g_shell_fakes.allocs.empty()) << c.letter;
      EXPECT_TRUE(g_shell_fakes.frees.empty()) << c.letter;
    }
    // The pointer is back to 0 once the block is freed, so the view holds no address of a freed
    // block.
    EXPECT_EQ(view().height_map().get(), 0u) << c.letter;
    EXPECT_TRUE(overrun_heap_blocks().empty()) << c.letter;
    // Generating a planet of letter s leaves c in its class entry; the other letters stay as they
    // were.
    EXPECT_EQ(entry.letter().get(), c.letter == 's' ? 'c' : c.letter);
    EXPECT_EQ(view().surface_pixels().get(), pixels());
    EXPECT_EQ(kSurfaceWorkMap.get(), pixels());
    EXPECT_EQ(surface(), std::vector<std::uint8_t>(kPlanetSurfacePixelCount, 0))
        << "no pass drew on the cleared surface of " << c.letter;
  }
}

TEST_F(SurfaceGenerator, ThePaletteIsNarrowedToDacLevelsAndLoadedOrTheSurfaceRemapped) {
  poke_class(0, 1, 'x');
  std::vector<std::uint8_t> narrowed(3 * kPlanetColourCount);
  // The faked palette stores the low byte of each index, and dropping two bits brings it into 0 to
  // 63: component 255 becomes 63, and component 256 starts again at 0.
  for (std::size_t i = 0; i < narrowed.size(); ++i)
    narrowed[i] = static_cast<std::uint8_t>((i & 0xFF) >> 2);
  struct Case {
    std::uint32_t flag;
    bool remapped;
  };
  // The low byte of the flag decides. 0x100 has a low byte of 0 and loads the palette like 0,
  // while 0xFFFFFF80 has 0x80 and remaps the surface like 1.
  for (const Case c : {Case{0, false}, Case{0x100, false}, Case{1, true}, Case{0xFFFFFF80, true}}) {
    recorder_.clear();
    // Leaves unrelated bits in the register before the call; the last argument of the palette load
    // must be 0 all the same.
    g_cpu.eax = 0xABCDEF12;
    generate(c.flag);
    EXPECT_EQ(colours(), narrowed);
    const std::vector<RecordedCall> loaded =
        recorder_.calls_among({GameFn::set_palette_range, GameFn::planet_remap_surface});
    const std::vector<RecordedCall> remapped = {{GameFn::planet_remap_surface, {kTestView}}};
    const std::vector<RecordedCall> sent = {
        {GameFn::set_palette_range, {kTestView + 391, 127, 1, 0}}};
    EXPECT_EQ(loaded, c.remapped ? remapped : sent) << std::hex << c.flag;
  }
  // The direct flag is the stub's low byte, sign-extended.
  recorder_.fake(GameFn::planet_false_stub, 0, [](const RecordedCall&) { return 0x1234580u; });
  recorder_.clear();
  generate();
  // Of 0x1234580 the byte 0x80 remains, which is -128 as a signed byte and so 0xFFFFFF80 as a
  // word.
  EXPECT_EQ(recorder_.calls_of(GameFn::set_palette_range).at(0).arguments[3], 0xFFFFFF80u);
}

TEST_F(SurfaceGenerator, AHeightMapBlockThatCannotBeHadEndsTheGame) {
  poke_class(0, 1, 'c');
  g_shell_fakes.alloc_fails = true;
  // Known bytes at guest address 0 show that nothing is written through the null pointer of the
  // failed allocation; they are read back below.
  poke_words(0, {0x11223344, 0x55667788});
  expect_game_end([] { generate(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
  EXPECT_EQ(peek_bytes(0, 8),
            (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
  EXPECT_TRUE(recorder_.calls_of(GameFn::height_map_generate).empty());
}

// The halving pass as it is promised: each byte of the surface halved, 0
// raised to 1, then the background service.
void promised_halve(std::uint32_t) {
  // The pass finds its pixels through the work map variable, so the generator has to point that at
  // the surface before the pass runs.
  const std::uint32_t map = kSurfaceWorkMap.get();
  for (std::uint32_t i = 0; i < kPlanetSurfacePixelCount; ++i) {
    // 255 becomes 127, while 0 and 1 both become 1, so no pixel is 0 afterwards.
    wr8(map + i, static_cast<std::uint8_t>(std::max(1, rd8(map + i) >> 1)));
  }
  serve_background_keeping_random_seed();
}

// A clouded pass stand-in that draws a row from the generator, lets the
// background service run and draws another.
void drawing_clouds(std::uint32_t) {
  const std::uint32_t map = kSurfaceWorkMap.get();
  for (std::uint32_t x = 0; x < 256; ++x)
    wr8(map + x, static_cast<std::uint8_t>(game_call<GameFn::rand>()));
  // The second row is drawn after the service had its chance to draw, so two runs agree on it only
  // if the random seed is kept across the call.
  serve_background_keeping_random_seed();
  for (std::uint32_t x = 0; x < 256; ++x)
    wr8(map + 256 + x, static_cast<std::uint8_t>(game_call<GameFn::rand>()));
}

// A global, because the service is installed as a plain function and can capture nothing. The
// fixture's SetUp turns it off again for each test.
bool g_service_draws = false;

void background_service(std::uint32_t) {
  if (!g_service_draws) return;
  // Moves the library generator on by five draws, which would shift the later numbers of a planet
  // if its seed were not kept.
  for (int i = 0; i < 5; ++i) crt_rand();
}

// The real palette and height map, with the passes above and the real
// library generator.
class GeneratedPlanet : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    game_call<GameFn::planet_alloc_picture>(kTestView);
    fakes_.install(GameFn::surface_halve, &game_function<&promised_halve>);
    fakes_.install(GameFn::surface_pass_clouded, &game_function<&drawing_clouds>);
    fakes_.install(GameFn::service_sound_and_ui, &game_function<&background_service>);
    recorder_.fake(GameFn::set_palette_range, 4);
    kHeightScaleBase.set(2.0);
    kHeightAmplitudeBase.set(4.0f);
    kHeightLevels.set(256);
    g_service_draws = false;
  }

  // The surface and the colours made for the identity.
  static std::vector<std::uint8_t> planet(std::int16_t high, std::int16_t mid, std::int16_t low) {
    set_identity(high, mid, low);
    game_call<GameFn::generate_planet_surface>(kTestView, 0u);
    // The pixels come first and the colours after them, so callers split the result at
    // kPlanetSurfacePixelCount.
    std::vector<std::uint8_t> made = surface();
    const std::vector<std::uint8_t> colours_made = colours();
    made.insert(made.end(), colours_made.begin(), colours_made.end());
    return made;
  }
};

TEST_F(GeneratedPlanet, TheSameIdentityGivesTheSameBytesWhateverTheBackgroundServiceDraws) {
  // Seeds 0x1203 and 0x2203: class 18 relief with random colours, class 34
  // clouds with the class's colours.
  poke_class(0x1203, 8001, 'n').scale().set(1.0);
  // The first run turns the letter s into c, but both letters take the same passes, so the later
  // runs remain comparable with the first.
  poke_class(0x2203, 8000, 's', {30, 200, 40}, {180, 90, 250}).scale().set(1.5);
  for (const std::int16_t high : {1, 2}) {
    g_service_draws = false;
    const std::vector<std::uint8_t> first = planet(high, 2, 3);
    // Guards against an empty success: a blank surface would also repeat itself exactly.
    EXPECT_GT(std::ranges::count_if(first, [&](std::uint8_t b) { return b != first[0]; }), 40000);
    EXPECT_EQ(planet(high, 2, 3), first) << high;
    g_service_draws = true;
    EXPECT_EQ(planet(high, 2, 3), first) << high;
    EXPECT_NE(planet(high, 2, 4), first) << high;
  }
}

TEST_F(GeneratedPlanet, IdentitiesOutsideTheClassTableReadWhateverGuestMemoryHolds) {
  // Classes far below and far above the table, whose palette code 0 names a
  // palette table entry of 0: the colours are the bytes at guest address 0.
  poke_bytes(0, {4, 8, 12, 16, 20, 24});
  // With one word in all three places the seeds are 4353 times the word, -142639104 and 142634751,
  // so the class index is far out on either side.
  for (const std::int16_t word : {std::int16_t{-32768}, std::int16_t{32767}}) {
    const std::vector<std::uint8_t> made = planet(word, word, word);
    // The letter read from there selects no pass, so the surface stays as it was cleared.
    EXPECT_EQ(std::vector<std::uint8_t>(made.begin(), made.begin() + kPlanetSurfacePixelCount),
              std::vector<std::uint8_t>(kPlanetSurfacePixelCount, 0));
    // The byte at guest address 5 is 24, and narrowing by two bits makes it 6.
    EXPECT_EQ(colours().at(5), 6) << word;
  }
}

// The whole generator with every pass of its own.
class GeneratedPlanetOfItsOwnPasses : public GeneratedPlanet {
 protected:
  void SetUp() override {
    GeneratedPlanet::SetUp();
    fakes_.install(GameFn::surface_halve, &game_function<&surface_halve>);
    fakes_.install(GameFn::surface_pass_clouded, &game_function<&surface_pass_clouded>);
    kCloudScaleFactor.set(0.75);
  }
};

TEST_F(GeneratedPlanetOfItsOwnPasses, EveryClassGivesTheSameBytesForTheSameIdentityInItsRange) {
  struct Case {
    char letter;
    std::uint8_t lowest;
  };
  // Halving and the clouded pass leave no pixel below 1, while the banded passes may leave 0.
  const Case cases[] = {{'m', 1}, {'b', 0}, {'c', 1}, {'a', 0}, {'y', 0}, {'n', 1}, {'s', 1}};
  std::int16_t planet_class = 1;
  for (const Case& c : cases) {
    // Each letter has a class of its own, 1 to 7. The seed 256 * class + 3 made by the identity
    // below falls in the class poked here with 256 * class.
    poke_class(256 * planet_class, 8001, c.letter).scale().set(1.25);
    g_service_draws = false;
    const std::vector<std::uint8_t> first = planet(0, planet_class, 3);
    const std::vector<std::uint8_t> pixels(first.begin(), first.begin() + kPlanetSurfacePixelCount);
    const auto [lowest, highest] = std::ranges::minmax(pixels);
    EXPECT_GE(lowest, c.lowest) << c.letter;
    EXPECT_LE(highest, 127) << c.letter;
    EXPECT_GT(std::ranges::count_if(pixels, [&](std::uint8_t p) { return p != pixels[0]; }), 20000)
        << c.letter;

    g_service_draws = true;
    EXPECT_EQ(planet(0, planet_class, 3), first) << c.letter;
    const std::vector<std::uint8_t> neighbour = planet(0, planet_class, 4);
    // Only the pixels are compared, so a neighbour that differed in its colours alone would not
    // pass.
    EXPECT_NE(
        std::vector<std::uint8_t>(neighbour.begin(), neighbour.begin() + kPlanetSurfacePixelCount),
        pixels)
        << c.letter;
    ++planet_class;
  }
}

}  // namespace
