// The readout block of the mode-9 screen with the text and fill routines
// faked: what it draws for a knocked-out system, a category-2 system and
// the others, the converted value of categories 5 and 6, and when an
// unchanged system is drawn again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Runs the real readout drawing of the mode-9 screen against recorded neighbours and compares what
// reached them. The fixture writes the format strings and constants that the drawing reads into
// guest memory, and each test then builds systems and draws them. A draw first empties the
// recorded texts and calls, so the checks after it see that draw alone. The readout cache is left
// as it is between draws, which lets a test show when a second draw is skipped.
struct DrawnText {
  std::uint32_t x, y;
  std::string text;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

class Mode9Readouts : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::save_text_state, GameFn::select_font, GameFn::fill_screen_rect,
          GameFn::set_text_colours, GameFn::mark_rect_dirty, GameFn::restore_text_state})
      fake_neighbour(neighbour);
    // The text is copied out of guest memory during the call, so a buffer formatted again for the
    // next row cannot change what was recorded.
    fake_neighbour(GameFn::draw_text_alt_entry, [this](const RecordedCall& call) {
      texts_.push_back({call.arguments[0], call.arguments[1], read_guest_text(call.arguments[2])});
      return 0u;
    });
    poke_text(0x4F7B31, "down %.1f");
    // Scales the down level for display: a level of 55 is expected as "down 5.5".
    wrf64(0x4F7B49, 10.0);
    // Category 2: two integers, a rate, a fixed text.
    poke_text(0x4F7B94, "%d");
    poke_text(0x4F7B97, "MAX");
    poke_text(0x4F7B9D, "%d");
    poke_text(0x4F7BA0, "NOW");
    poke_text(0x4F7BA7, "%.1f");
    poke_text(0x4F7BAD, "RT");
    poke_text(0x4F7BB1, "n/a");
    poke_text(0x4F7BB6, "ST");
    poke_text(0x4F7BBA, "OK");
    wrf32(0x4F7BCB, 60.0f);
    // Other categories: four reals.
    for (const std::uint32_t format : {0x4F7B51u, 0x4F7B5Au, 0x4F7B63u, 0x4F7B6Du})
      poke_text(format, "%.1f");
    poke_text(0x4F7B57, "A");
    poke_text(0x4F7B60, "B");
    poke_text(0x4F7B69, "C");
    poke_text(0x4F7B73, "D");
    poke_text(0x4F7B77, "END");
    // Scales the two stored figures of these categories: 200 is shown as 2.0 and 150 as 1.5.
    wrf64(0x4F7B88, 100.0);
    wrf32(0x4F7B90, 60.0f);
    // Categories 5 and 6: threshold, addend, factor, scale; the share's
    // divisor.
    wrf64(0x4F7AE9, 100.0);
    const double category6[] = {0.75, 0.25, 2.0, 1000.0};
    const double category5[] = {0.25, 0.5, 3.0, 500.0};
    for (std::uint32_t i = 0; i < 4; ++i) {
      // Four doubles at a stride of eight bytes fill 0x4F7AF1 up to 0x4F7B11, where the run of
      // category 5 begins. The two runs hold different numbers, so reading the wrong one changes
      // the result.
      wrf64(0x4F7AF1 + 8 * i, category6[i]);
      wrf64(0x4F7B11 + 8 * i, category5[i]);
    }
  }

  static ShipSystem make_system(const std::string& name, std::int32_t category,
                                std::int32_t value, std::int32_t maximum) {
    const ShipSystem system(allocate(ShipSystem::kBytes));
    // The name lies at the very start of the record, so the record's address serves as the text's
    // address.
    write_guest_text(system.address(), name);
    system.category().set(category);
    system.value().set(value);
    system.maximum().set(maximum);
    return system;
  }

  void draw(const ShipSystem& system, std::uint8_t redraw) {
    texts_.clear();
    clear_neighbour_calls();
    game_call<GameFn::mode9_draw_readouts>(system.address(), redraw);
  }

  // The first two arguments of each colour call, in call order. Texts drawn between two calls
  // share the earlier pair, so there are fewer pairs than texts.
  std::vector<std::vector<std::uint32_t>> colours() const {
    std::vector<std::vector<std::uint32_t>> pairs;
    for (const NeighbourCall& call : calls_of(GameFn::set_text_colours))
      pairs.push_back({call.arguments[0], call.arguments[1]});
    return pairs;
  }

  // A draw marks the block once and a skipped draw does not mark it, so this count tells whether
  // the last call drew.
  std::size_t count_marks() const { return calls_of(GameFn::mark_rect_dirty).size(); }

  std::vector<DrawnText> texts_;
};

// The system is of category 2 with valid figures, yet a non-zero level takes precedence: value,
// maximum and rate stay off the screen.
TEST_F(Mode9Readouts, AKnockedOutSystemShowsItsNameAndDownLevelOnly) {
  const ShipSystem system = make_system("SHIELD", 2, 150, 200);
  system.level().set(55);
  draw(system, 0);
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{100, 397, "SHIELD"}, {100, 467, "down 5.5"}}));
  EXPECT_EQ(colours(), (std::vector<std::vector<std::uint32_t>>{{173, 161}, {255, 169}}));
  // The six rows cleared in their colours, the block marked, the text
  // state kept around it.
  std::vector<std::vector<std::uint32_t>> fills;
  // The first five arguments are the four edges and the colour. The row tops are not evenly
  // spaced, so each row is spelled out.
  for (const NeighbourCall& call : calls_of(GameFn::fill_screen_rect))
    fills.emplace_back(call.arguments.begin(), call.arguments.begin() + 5);
  EXPECT_EQ(fills, (std::vector<std::vector<std::uint32_t>>{{100, 397, 230, 406, 169},
                                                            {100, 413, 230, 422, 0},
                                                            {100, 425, 230, 434, 0},
                                                            {100, 437, 230, 446, 0},
                                                            {100, 450, 230, 459, 0},
                                                            {100, 467, 230, 476, 161}}));
  const NeighbourCall mark = calls_of(GameFn::mark_rect_dirty)[0];
  // The marked rectangle encloses all six rows: they span 100 to 230 across and 397 to 476 down.
  EXPECT_EQ(std::vector<std::uint32_t>(mark.arguments.begin(), mark.arguments.begin() + 4),
            (std::vector<std::uint32_t>{98, 393, 250, 478}));
  // Just the low sixteen bits of the font argument are compared.
  EXPECT_EQ(calls_of(GameFn::select_font)[0].arguments[0] & 0xFFFF, 0u);
  EXPECT_EQ(neighbour_calls().front().function, GameFn::save_text_state);
  EXPECT_EQ(neighbour_calls().back().function, GameFn::restore_text_state);
}

TEST_F(Mode9Readouts, ACategory2SystemShowsItsFiguresAsIntegersAndAFixedText) {
  const ShipSystem system = make_system("STORE", 2, 150, 200);
  system.change_period().set(30);
  draw(system, 0);
  // The maximum comes before the current value, both unscaled here, while the rate keeps one
  // decimal. The level was not set and must read as zero, or the knocked-out display would appear.
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{100, 397, "STORE"},
                                            {100, 413, "200"},
                                            {134, 413, "MAX"},
                                            {100, 425, "150"},
                                            {134, 425, "NOW"},
                                            {100, 437, "100.0"},
                                            {134, 437, "RT"},
                                            {100, 450, "n/a"},
                                            {134, 450, "ST"},
                                            {100, 467, "OK"}}));
  EXPECT_EQ(colours(),
            (std::vector<std::vector<std::uint32_t>>{{173, 161}, {173, 0}, {163, 169}}));
}

TEST_F(Mode9Readouts, OtherCategoriesShowScaledFiguresAndTwoRates) {
  const ShipSystem system = make_system("DRIVE", 3, 150, 200);
  system.change_period().set(30);
  system.rate().set(45);
  draw(system, 0);
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{100, 397, "DRIVE"},
                                            {100, 413, "2.0"},
                                            {134, 413, "A"},
                                            {100, 425, "1.5"},
                                            {134, 425, "B"},
                                            {100, 437, "100.0"},
                                            {134, 437, "C"},
                                            {100, 450, "150.0"},
                                            {134, 450, "D"},
                                            {100, 467, "END"}}));
}

TEST_F(Mode9Readouts, AnUnchangedSystemIsDrawnAgainOnlyWhenAsked) {
  const ShipSystem first = make_system("ONE", 2, 150, 200);
  // Same figures as the first system, so only the record's address can tell the two apart.
  const ShipSystem twin = make_system("TWO", 2, 150, 200);
  // Each step continues from the cache the one before it left, so their order matters. The first
  // call draws, its repeat is skipped, and the redraw flag forces a third. Then a new address, a
  // new value (151) and a new level (3) each cause a draw, and the final repeat is skipped.
  const struct {
    const ShipSystem* system;
    std::uint8_t redraw;
    std::int32_t value, level;
    std::size_t draws;
  } steps[] = {{&first, 0, 150, 0, 1}, {&first, 0, 150, 0, 0}, {&first, 1, 150, 0, 1},
               {&twin, 0, 150, 0, 1},  {&twin, 0, 151, 0, 1},  {&twin, 0, 151, 3, 1},
               {&twin, 0, 151, 3, 0}};
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    s.system->value().set(s.value);
    s.system->level().set(s.level);
    draw(*s.system, s.redraw);
    EXPECT_EQ(count_marks(), s.draws);
    EXPECT_EQ(texts_.empty(), s.draws == 0);
  }
  EXPECT_EQ(ReadoutCache::system.get(), twin.address());
  EXPECT_EQ(ReadoutCache::value.get(), 151);
  EXPECT_EQ(ReadoutCache::down_level.get(), 3);
}

TEST_F(Mode9Readouts, Categories5And6ShowTheirConvertedValueAndAreDrawnOnEveryCall) {
  // With a maximum of 100 and a share of 50, g is 0.5. Category 6 at 50 gives 0.5 x 1000 x 0.5 =
  // 250; at 75 f becomes (0.75 + 0.25) x 2 + 1 = 3, giving 1500. Category 5 at 50 gives (0.5 +
  // 0.5) x 3 + 1 = 4, then 4 x 500 x 0.5 = 1000. Any new case needs a shown value that differs
  // from its raw value, or the second draw below would be skipped.
  const struct {
    std::int32_t category, value, shown;
  } cases[] = {
      // Below the threshold: f x scale x g, with f = value / maximum and g
      // = share / 100.
      {6, 50, 250},
      // At or above it f becomes (f + addend) x factor + 1 first.
      {6, 75, 1500},
      {5, 50, 1000},
      {5, 20, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.value);
    const ShipSystem system = make_system("GEN", c.category, c.value, 100);
    system.share().set(50);
    draw(system, 0);
    EXPECT_EQ(ReadoutCache::value.get(), c.shown);
    // Index 3 is the current value, after the name, the maximum and the maximum's label. The
    // assertion stops the test before a short list is indexed.
    ASSERT_GE(texts_.size(), 4u);
    // Integer division gives the expected text: 250 becomes "2.5" and 50 becomes "0.5". This
    // matches the one-decimal format because the shown values are multiples of ten.
    EXPECT_EQ(texts_[3].text, std::to_string(c.shown / 100) + "." +
                                  std::to_string(c.shown % 100 / 10));
    draw(system, 0);
    EXPECT_EQ(count_marks(), 1u) << "the raw value never equals the converted one";
  }
}

}  // namespace
