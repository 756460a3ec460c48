/*
 * Plants records and text pointers in guest memory, runs the game's dialog text builders on them
 * and compares the finished strings for cell objects, planets, moons, features and systems. A
 * builder joins its pieces in one shared buffer, hands that to the word wrap and keeps the
 * returned lines in the record. The wrap is faked, so the text it was handed can be read back, and
 * built() then clears the record for another build. Seed, draws and the tag word are checked as
 * well, because a text may be freed and built again and must not change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

constexpr std::uint32_t kDialogTag = 0x61084C;
constexpr std::uint32_t kFont = 13, kWidth = 223, kTag = 20;
// What the faked wrap returns and built() expects in the record. It must not be zero, since zero
// lines mean that the record has no text yet.
constexpr std::uint32_t kLines = 0x7770;

// What the word wrap was handed.
struct Wrap {
  std::string text;
  std::uint32_t font, width;
};

// Fixture for the builders: what the wrap was handed gathers in wraps_ until built() takes it.
// Derived fixtures run this SetUp before they plant slots of their own.
class DialogTexts : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    // The text is copied during the call, because the next build writes over the same buffer.
    // Arguments 0 to 2 are the text's address, the font and the width.
    fake_neighbour(GameFn::wrap_text_lines, [this](const NeighbourCall& call) {
      wraps_.push_back({peek_text(call.arguments[0]), call.arguments[1], call.arguments[2]});
      return kLines;
    });
    fake_neighbour(GameFn::free_text_lines);
    // The formatters' literals: class letters, tenths and the minus text.
    const ImageText literals[] = {{0x4F67CA, "A"}, {0x4F67CC, "B"}, {0x4F67CE, "C"},
                                  {0x4F67D0, "D"}, {0x4F67D2, "E"}, {0x4F67D4, "F"},
                                  {0x4F67D6, "?"}, {0x4F67D8, ""},  {0x4F67D9, "~"},
                                  {0x4F67DB, "."}, {0x4F67DD, ""},  {0x4F67DE, "-"}};
    poke_image_texts(literals, 0x4F67E0);
  }

  // Points the slot at a text of its own: "<name>".
  void slot(std::uint32_t address, const std::string& name) {
    // The brackets show in a result which pieces came through slots and where each ends; literals
    // such as "+" stand outside them.
    const std::string text = "<" + name + ">";
    poke_text(next_text_, text);
    wr32(address, next_text_);
    next_text_ += static_cast<std::uint32_t>(text.size()) + 1;
  }
  std::uint32_t text(const std::string& value) {
    poke_text(next_text_, value);
    const std::uint32_t address = next_text_;
    next_text_ += static_cast<std::uint32_t>(value.size()) + 1;
    return address;
  }

  // The text of the one build since the last call, with its record's
  // lines checked.
  std::string built(const WorldTextRecord& record) {
    EXPECT_EQ(wraps_.size(), 1u);
    // EXPECT_EQ goes on after a failure, so this keeps front() from being called on an empty
    // vector.
    if (wraps_.size() != 1) return {};
    const Wrap wrap = wraps_.front();
    wraps_.clear();
    EXPECT_EQ(wrap.font, kFont);
    EXPECT_EQ(wrap.width, kWidth);
    EXPECT_EQ(record.lines().get(), kLines);
    EXPECT_EQ(wrap.text, world_text());
    // Builders pass over a record that has lines, so without this the next case in a loop would
    // build nothing.
    record.lines().set(0);
    return wrap.text;
  }

  std::vector<Wrap> wraps_;

 private:
  std::uint32_t next_text_ = 0x00380000;
};

TEST_F(DialogTexts, ACellObjectsTextIsItsNameItsKindsPiecesAndItsQuantity) {
  const char* names[] = {"A1", "A2", "A3", "B1", "B2", "C1",  "C2",  "C3",
                         "D1", "D2", "E1", "E2", "E3", "qty", "one", "many"};
  const std::uint32_t slots[] = {0x503188, 0x50318C, 0x503190, 0x5031A8, 0x5031AC, 0x503168,
                                 0x50316C, 0x503170, 0x503180, 0x503184, 0x503194, 0x503198,
                                 0x50319C, 0x5031B4, 0x5031B8, 0x5031BC};
  for (std::size_t i = 0; i < std::size(slots); ++i) slot(slots[i], names[i]);
  poke_text(0x4F65FB, "+");
  poke_text(0x4F65FE, "*");
  struct Case {
    std::uint8_t kind;
    std::int16_t quantity;
    std::vector<std::uint32_t> draws;
    const char* text;
  };
  // The draws 14 and 15 lie on either side of a limit: below 15 puts "*" after <C1>, otherwise
  // "+". A quantity of 1 ends in <one>; 0, -7 and 32767 end in <many>. Kind 'Z' has no pieces, so
  // the quantity follows the name directly.
  const std::vector<Case> cases = {
      {'A', 1, {}, "Ore<A1><A2><A3><qty>1<one>"},
      {'A', 0, {}, "Ore<A1><A2><A3><qty>0<many>"},
      {'B', 2, {}, "Ore<B1><B2><qty>2<many>"},
      {'C', 3, {14}, "Ore<C1>*<C2><C3><qty>3<many>"},
      {'C', 1, {15}, "Ore<C1>+<C2><C3><qty>1<one>"},
      {'D', -7, {}, "Ore<D1><D2><qty>-7<many>"},
      {'E', 32767, {}, "Ore<E1><E2><E3><qty>32767<many>"},
      {'Z', 1, {}, "Ore<qty>1<one>"},
  };
  const CellObject object(kRecords);
  object.name().set(text("Ore"));
  object.seed().set(99);
  for (const Case& test : cases) {
    object.kind().set(test.kind);
    object.quantity().set(test.quantity);
    script_draws(test.draws);
    clear_neighbour_calls();
    game_call<GameFn::build_dialog_text_numbers>(kRecords, kFont, kWidth, kTag);
    EXPECT_EQ(built(object), test.text);
    EXPECT_EQ(draws_asked().size(), test.draws.size());
    EXPECT_EQ(rd16(kDialogTag), kTag);
    // The build seeds from the record and scripted draws leave the seed alone, so 99 still stands
    // after the draw of kind C.
    EXPECT_EQ(crt_random_seed(), 99u);
  }
}

// The draw follows the seed, so a text built again after its lines were
// freed is the same; a record with lines is left alone.
TEST_F(DialogTexts, ATextBuiltAgainAfterItsFreeIsTheSameAndARecordWithLinesIsLeftAlone) {
  slot(0x503168, "C1");
  poke_text(0x4F65FB, "+");
  poke_text(0x4F65FE, "*");
  const CellObject object(kRecords);
  object.name().set(text("Ore"));
  object.kind().set('C');
  std::uint32_t rare_seed = 0;
  // Finds a seed whose first real draw falls below 15, so that the text to be reproduced depends
  // on the generator and takes the less likely "*" branch.
  for (std::uint32_t seed = 1; rare_seed == 0; ++seed)
    if (LibraryDraws(seed).scaled(99) < 15) rare_seed = seed;
  object.seed().set(rare_seed);
  game_call<GameFn::build_dialog_text_numbers>(kRecords, kFont, kWidth, kTag);
  const std::string first = wraps_.at(0).text;
  EXPECT_NE(first.find("<C1>*"), std::string::npos) << first;

  // Seed, tag and buffer get values that a build would replace, which exposes a builder that
  // starts work before it looks at the record's lines.
  crt_srand(4);
  wr16(kDialogTag, 0);
  poke_text(kWorldTextBuffer, "kept");
  // Place 0 gets the flag that a planet's text needs; otherwise the checked build could stop
  // because of the place and not because of the lines.
  set_place_flags(0, 0x08);
  game_call<GameFn::build_dialog_text_numbers>(kRecords, kFont, kWidth, kTag);
  game_call<GameFn::build_dialog_text_pair>(kRecords, kFont, kWidth, kTag);
  game_call<GameFn::build_dialog_text_table>(kRecords, kFont, kWidth, kTag, 0);
  game_call<GameFn::build_dialog_text_listed>(kRecords, 0, kFont, kWidth, kTag);
  game_call<GameFn::build_dialog_text_checked>(0, kRecords + 0x100, kRecords, 0, kFont, kWidth,
                                               kTag);
  EXPECT_EQ(wraps_.size(), 1u);
  EXPECT_EQ(world_text(), "kept");
  EXPECT_EQ(crt_random_seed(), 4u);
  EXPECT_EQ(rd16(kDialogTag), 0u);

  game_call<GameFn::free_dialog_text>(kRecords);
  game_call<GameFn::build_dialog_text_numbers>(kRecords, kFont, kWidth, kTag);
  ASSERT_EQ(wraps_.size(), 2u);
  EXPECT_EQ(wraps_[1].text, first);
}

TEST_F(DialogTexts, ATextThatWouldPassTheBufferIsCutAtItsEnd) {
  slot(0x5031B4, "qty");
  slot(0x5031BC, "many");
  const CellObject object(kRecords);
  object.name().set(text(std::string(2990, 'n')));
  object.kind().set('Z');
  object.quantity().set(12345);
  wr8(kWorldTextBuffer + kWorldTextBufferBytes, 0x5A);
  game_call<GameFn::build_dialog_text_numbers>(kRecords, kFont, kWidth, kTag);
  // 2990 letters and the five characters of "<qty>" make 2995, which leaves room for four digits
  // of 12345 before the zero at offset 2999. Nothing of <many> fits, and the guard byte behind the
  // buffer keeps its 0x5A.
  EXPECT_EQ(built(object), std::string(2990, 'n') + "<qty>1234");
  EXPECT_EQ(rd8(kWorldTextBuffer + 2999), 0);
  EXPECT_EQ(rd8(kWorldTextBuffer + kWorldTextBufferBytes), 0x5A);
}

// Fixture with a parent entry of three planets and its planet of index 1 and kind 5, so an
// override starting with "1" names this planet.
class PlanetTexts : public DialogTexts {
 protected:
  void SetUp() override {
    DialogTexts::SetUp();
    for (std::uint32_t kind = 0; kind < 16; ++kind)
      slot(0x559E68 + 4 * kind, "kind " + std::to_string(kind));
    parent().place().set(kPlace);
    parent().planet_count().set(3);
    planet().index().set(1);
    planet().kind().set(5);
    planet().seed().set(31);
  }
  static SystemEntry parent() { return SystemEntry(kRecords + 0x100); }
  static PlanetRecord planet() { return PlanetRecord(kRecords); }
  static void build() {
    game_call<GameFn::build_dialog_text_checked>(0, parent().address(), kRecords, 0, kFont, kWidth,
                                                 kTag);
  }
};

// The planet's own text by its kind, or the parent's override text when its
// digit names this planet and the place is named.
TEST_F(PlanetTexts, APlanetsTextIsItsKindsOrTheOverrideThatNamesIt) {
  struct Case {
    std::uint16_t place_flags;
    const char* override_text;  // null: none
    const char* text;           // null: nothing built
  };
  // Flag 0x08 is needed for a text at all, and 0x10 for the override to count. The leading digit
  // is compared with index 1 and dropped along with the blank, so "1 Home" gives "Home", while "1"
  // alone gives an empty text that is still wrapped. A leading "m" leaves the planet its kind's
  // text.
  const std::vector<Case> cases = {
      {0x10, "1 Home", nullptr},
      {0x08, nullptr, "<kind 5>"},
      {0x18, "1 Home", "Home"},
      {0x18, "0 Other", "<kind 5>"},
      {0x18, "m Feature", "<kind 5>"},
      {0x08, "1 Home", "<kind 5>"},
      {0x18, "1", ""},
  };
  for (const Case& test : cases) {
    set_place_flags(kPlace, test.place_flags);
    parent().override_text().set(test.override_text ? text(test.override_text) : 0);
    crt_srand(4);
    wr16(kDialogTag, 0);
    // built() leaves the entries in place when there is not exactly one, so a failed case could
    // otherwise spoil the next.
    wraps_.clear();
    build();
    if (test.text == nullptr) {
      EXPECT_TRUE(wraps_.empty());
      EXPECT_EQ(planet().lines().get(), 0u);
      continue;
    }
    EXPECT_EQ(built(planet()), test.text) << test.place_flags;
    // Slot texts carry brackets and the override texts do not, so a missing "<" marks the override
    // path. That path neither seeds nor writes the tag: the 4 and 0 set above remain.
    const bool overridden = std::string(test.text).find('<') == std::string::npos;
    EXPECT_EQ(crt_random_seed(), overridden ? 4u : 31u);
    EXPECT_EQ(rd16(kDialogTag), overridden ? 0u : kTag);
  }
}

TEST_F(PlanetTexts, AnOverrideDigitThatNamesNoPlanetEndsTheGame) {
  set_place_flags(kPlace, 0x18);
  // The parent has planets 0 to 2. "3" is one too high, and "/" is the character just before "0",
  // so it counts as -1.
  for (const char* override_text : {"3 Far", "/ Low"}) {
    g_service_fakes = {};
    parent().override_text().set(text(override_text));
    expect_game_end([] { build(); });
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F660A, 0xFFFFFFFF}}));
  }
}

TEST_F(DialogTexts, AMoonsTextIsItsLabelBetweenTwoTexts) {
  slot(0x50326C, "moon");
  slot(0x503270, "end");
  poke_text(0x4F67E0 + 2 * 3, "d");
  poke_text(0x4F67FE, "?");
  const MoonRecord moon(kRecords);
  // Labels lie two bytes apart, a letter and its zero, so label 3 is read at 0x4F67E6. The label
  // is signed, and -2 must take the "?" text instead of reading before the table.
  for (const auto& [label, text] : {std::pair{3, "<moon>d<end>"}, std::pair{-2, "<moon>?<end>"}}) {
    moon.kind().set(static_cast<std::int8_t>(label));
    game_call<GameFn::build_dialog_text_pair>(kRecords, kFont, kWidth, kTag);
    EXPECT_EQ(built(moon), text);
  }
}

class FeatureTexts : public DialogTexts {
 protected:
  void SetUp() override {
    DialogTexts::SetUp();
    slot(0x503274, "lead");
    slot(0x503278, "known");
    slot(0x50327C, "unknown");
    for (std::uint32_t k = 0; k < 4; ++k) slot(0x503280 + 4 * k, "end" + std::to_string(k));
    slot(0x503290, "end4");
    slot(0x503294, "tail");
    slot(0x5032A0, "81 named");
    slot(0x5032A4, "84 named");
    slot(0x5032A8, "84 named here");
    poke_text(0x4F661A, ": ");
    // Labels are "K" and the code less 0x40 in decimal, so 0x41 reads K1 and 0x84 reads K68.
    for (const auto& [code, address] :
         {std::pair{0x41u, 0x4F6722u}, std::pair{0x80u, 0x4F676Cu}, std::pair{0x81u, 0x4F677Eu},
          std::pair{0x83u, 0x4F67B9u}, std::pair{0x84u, 0x4F67C2u}})
      poke_text(address, "K" + std::to_string(code - 0x40));
    parent().place().set(kPlace);
    // At this place a named feature of kind 0x84 has an ending of its own; the cases below use
    // place 5 for the other endings.
    feature().place().set(3914);
  }
  static SystemEntry parent() { return SystemEntry(kRecords + 0x100); }
  static SystemFeature feature() { return SystemFeature(kRecords); }
};

TEST_F(FeatureTexts, AFeaturesTextIsItsKindAndAnEndingByKindAndPlace) {
  struct Case {
    std::uint8_t kind;
    std::int16_t place;
    std::uint16_t place_flags;
    std::vector<std::uint32_t> draws;
    const char* text;
  };
  // Without flag 0x10, kind 0x41 draws its ending, with <tail> added on a 4, while 0x80, 0x83 and
  // 0x84 end in <known> without a draw. With 0x10, kinds 0x81 and 0x84 have their own endings, and
  // 0x41 stops after the colon and draws nothing.
  const std::vector<Case> cases = {
      {0x41, 5, 0, {0}, "<lead>K1: <unknown><end0>"},
      {0x41, 5, 0, {3}, "<lead>K1: <unknown><end3>"},
      {0x41, 5, 0, {4}, "<lead>K1: <unknown><end4><tail>"},
      {0x80, 5, 0, {}, "<lead>K64: <known>"},
      {0x83, 5, 0x0C, {}, "<lead>K67: <known>"},
      {0x84, 5, 0, {}, "<lead>K68: <known>"},
      {0x84, 3914, 0x10, {}, "<lead>K68: <84 named here>"},
      {0x84, 5, 0x10, {}, "<lead>K68: <84 named>"},
      {0x81, 5, 0x10, {}, "<lead>K65: <81 named>"},
      {0x41, 5, 0x10, {}, "<lead>K1: "},
  };
  for (const Case& test : cases) {
    feature().type().set(test.kind);
    feature().place().set(test.place);
    set_place_flags(test.place, test.place_flags);
    script_draws(test.draws);
    clear_neighbour_calls();
    game_call<GameFn::build_dialog_text_table>(kRecords, kFont, kWidth, kTag, 0);
    EXPECT_EQ(built(feature()), test.text);
    // A draw is asked for with 4 and may return 4 itself, which is why five endings exist.
    std::vector<std::uint32_t> asked(test.draws.size(), 4);
    EXPECT_EQ(draws_asked(), asked);
    set_place_flags(test.place, 0);
  }
}

TEST_F(FeatureTexts, TheParentsFeatureOverrideReplacesTheTextWhileItsPlaceIsNamed) {
  feature().type().set(0x80);
  parent().override_text().set(text("m Ring of fire"));
  // The flag that counts for the override is that of the parent's place, not of the feature's own
  // place 3914.
  for (const std::uint16_t flags : {0x10, 0x00}) {
    set_place_flags(kPlace, flags);
    crt_srand(4);
    game_call<GameFn::build_dialog_text_table>(kRecords, kFont, kWidth, kTag, parent().address());
    EXPECT_EQ(built(feature()), flags != 0 ? "Ring of fire" : "<lead>K64: <known>");
    // Unlike a planet's override, this one still writes the tag and seeds: the 4 gives way to 0 in
    // both rounds.
    EXPECT_EQ(rd16(kDialogTag), kTag);
    EXPECT_EQ(crt_random_seed(), 0u);
  }
  parent().override_text().set(text("2 Planet"));
  set_place_flags(kPlace, 0x10);
  game_call<GameFn::build_dialog_text_table>(kRecords, kFont, kWidth, kTag, parent().address());
  EXPECT_EQ(built(feature()), "<lead>K64: <known>");
}

// Fixture for the system text, whose builder has the planets generated, counts their flags and
// frees them again. The faked generator reads planets_, marked_ and picked_ when it is called, so
// a case sets them just before its build; a picked_ of -1 picks none.
class SystemTexts : public DialogTexts {
 protected:
  void SetUp() override {
    DialogTexts::SetUp();
    const std::pair<std::uint32_t, const char*> slots[] = {
        {0x5031C0, "class"},   {0x5031C4, "few"},     {0x5031C8, "many"},   {0x5031CC, "tenths"},
        {0x5031D0, "rolled"},  {0x5031D4, "r2"},      {0x5031D8, "r3"},     {0x5031DC, "unseen"},
        {0x5031E0, "none"},    {0x5031E4, "one"},     {0x503298, "n"},      {0x5031E8, "planets"},
        {0x5031EC, "1 of 1"},  {0x5031F0, "1 of 1!"}, {0x50329C, "0 of 2"}, {0x5031F4, "0 of n"},
        {0x5031F8, "2 of 2"},  {0x5031FC, "n of n"},  {0x503200, "single"}, {0x503204, "plural"},
        {0x503208, "feature"}, {0x50320C, "picked"}};
    for (const auto& [address, name] : slots) slot(address, name);
    const ImageText literals[] = {{0x4F6601, "/"}, {0x4F6605, ";"}, {0x4F6608, "x"}};
    poke_image_texts(literals, 0x4F660A);
    system().place().set(kPlace);
    system().seed().set(808);
    // A class code splits by tens into a letter and a digit, so 42 prints as E2. Tenths of 123
    // print as 12.3.
    system().class_code().set(42);
    system().tenths().set(123);
    fake_neighbour(GameFn::system_generate_bodies, [this](const NeighbourCall&) {
      // Moves the seed on, so that the test can tell whether the builder seeds again after the
      // generation.
      crt_rand();
      system().planet_count().set(planets_);
      system().planets().set(kPlanets);
      for (std::int32_t i = 0; i < planets_; ++i)
        nth_record<PlanetRecord>(kPlanets, i).flags().set(i < marked_ ? kBodyMarked : 0);
      if (picked_ >= 0) {
        const PlanetRecord picked = nth_record<PlanetRecord>(kPlanets, picked_);
        picked.flags().set(picked.flags().get() | kBodyPicked);
      }
      return 0u;
    });
    fake_neighbour(GameFn::system_free_bodies);
  }

  static SystemEntry system() { return SystemEntry(kRecords); }
  static constexpr std::uint32_t kPlanets = kRecords + 0x1000;

  std::int32_t planets_ = 0, marked_ = 0, picked_ = -1;
};

TEST_F(SystemTexts, ASystemsTextFollowsItsFlagsAndItsPlace) {
  fake_neighbour(GameFn::roll_seeded_entry_values, [](const NeighbourCall& call) {
    wr16(call.arguments[1], 37);
    wr16(call.arguments[2], 15);
    return 0u;
  });
  const std::uint32_t gate = text("Gate");
  system().feature().set(kRecords + 0x200);
  WorldTextRecord(kRecords + 0x200).name().set(gate);
  const std::string head = "<class>E2<many><tenths>12.3/";
  struct Case {
    std::uint8_t flags;
    std::uint16_t place_flags;
    std::int32_t planets, marked, picked;
    std::string text;
  };
  // Place flag 0x08 brings the planets into the text, 0x04 alone ends it after the head, and
  // neither gives <unseen>. None marked and all marked have fixed wordings; between them the
  // number is printed, as in "1x" of three. From two planets on, <single> follows for up to one
  // marked and <plural> for more.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, -1, head + "<unseen>"},
      {1, 0, 0, 0, -1, "<class>E2<few><tenths>12.3/<unseen>"},
      {2, 0, 0, 0, -1, head + "<rolled>D7<r2><r3>1.5;<unseen>"},
      {0, 0x04, 0, 0, -1, head},
      {0, 0x08, 0, 0, -1, head + "<none>"},
      {0, 0x0C, 1, 0, -1, head + "<one><1 of 1>"},
      {0, 0x08, 1, 1, 0, head + "<one><1 of 1!><picked>"},
      {0, 0x08, 2, 0, -1, head + "<n>2<planets><0 of 2><single>"},
      {0, 0x08, 2, 2, -1, head + "<n>2<planets><2 of 2><plural>"},
      {0, 0x08, 3, 0, -1, head + "<n>3<planets><0 of n><single>"},
      {0, 0x08, 3, 1, -1, head + "<n>3<planets>1x<single>"},
      {0, 0x08, 3, 3, 2, head + "<n>3<planets><n of n><plural><picked>"},
      {0, 0x08, 4, 2, -1, head + "<n>4<planets>2x<plural>"},
      {4, 0x08, 0, 0, -1, head + "<none>Gate<feature>"},
  };
  for (const Case& test : cases) {
    system().flags().set(test.flags);
    set_place_flags(kPlace, test.place_flags);
    planets_ = test.planets;
    marked_ = test.marked;
    picked_ = test.picked;
    clear_neighbour_calls();
    game_call<GameFn::build_dialog_text_listed>(kRecords, 0x1234, kFont, kWidth, kTag);
    EXPECT_EQ(built(system()), test.text);
    const std::vector<NeighbourCall> generated = calls_of(GameFn::system_generate_bodies);
    // Planets live just for the build, so a generation is paired with a free, and a place without
    // 0x08 has neither.
    const bool surveyed = (test.place_flags & 0x08) != 0;
    ASSERT_EQ(generated.size(), surveyed ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::system_free_bodies).size(), surveyed ? 1u : 0u);
    if (surveyed) {
      EXPECT_EQ(generated[0].arguments[0], kRecords);
      EXPECT_EQ(generated[0].arguments[1], 0x1234u);
    }
    // Seeded again after the generation drew.
    EXPECT_EQ(crt_random_seed(), 808u);
  }
}

// One entry counts one marked planet while its place is named, though none
// of its planets is marked.
TEST_F(SystemTexts, TheCountedEntryHasAMarkedPlanetWhileItsPlaceIsNamed) {
  // All three key parts must match: changing just the last to 106 below loses the extra mark.
  system().key_part(0).set(88);
  system().key_part(1).set(45);
  system().key_part(2).set(105);
  planets_ = 3;
  for (const std::uint16_t flags : {0x18, 0x08}) {
    set_place_flags(kPlace, flags);
    game_call<GameFn::build_dialog_text_listed>(kRecords, 0, kFont, kWidth, kTag);
    const std::string text = built(system());
    EXPECT_NE(text.find(flags == 0x18 ? "1x<single>" : "<0 of n>"), std::string::npos) << text;
  }
  system().key_part(2).set(106);
  set_place_flags(kPlace, 0x18);
  game_call<GameFn::build_dialog_text_listed>(kRecords, 0, kFont, kWidth, kTag);
  EXPECT_NE(built(system()).find("<0 of n>"), std::string::npos);
  // Without planets nothing is read where they would lie.
  system().planets().set(0);
  // Sets both flags where a first planet at address zero would be read. The fake generator set a
  // planet count of 3, so the missing list itself has to stop the two scans.
  wr8(PlanetRecord(0).flags().address(), kBodyPicked | kBodyMarked);
  EXPECT_EQ(game_call<GameFn::count_children_flag_bit4>(kRecords), 0u);
  EXPECT_EQ(game_call<GameFn::test_children_flag_bit0>(kRecords) & 0xFF, 0u);
}

// The ladder of percentage draws that the first value comes from, and the
// row table's word that it selects.
TEST_F(DialogTexts, TheSeededValuesClimbALadderOfDraws) {
  // Row v holds 1000 + v, so the second value tells which row was read: 69 gives 1069.
  for (std::uint32_t v = 0; v < 70; ++v)
    wr16(0x560574 + 2 * v, static_cast<std::uint16_t>(1000 + v));
  struct Case {
    std::vector<std::uint32_t> draws;
    std::uint16_t first;
  };
  const SystemEntry system(kRecords);
  system.seed().set(61);
  // A draw of 35 or more settles on 60 plus the last draw. Failing that, 85 in the second draw
  // gives 50 plus it, 92 in the third 40 and 98 in the fourth 30; below all of these the last draw
  // is the value itself. So 34, 84, 92, 4 gives 44.
  for (const Case& test :
       {Case{{35, 9}, 69}, Case{{34, 85, 0}, 50}, Case{{34, 84, 92, 4}, 44},
        Case{{0, 0, 0, 98, 9}, 39}, Case{{0, 0, 0, 97, 29}, 29}, Case{{0, 0, 0, 0, 0}, 0}}) {
    system.flags().set(kSystemFewerPlanets);
    script_draws(test.draws);
    clear_neighbour_calls();
    // Fills both 16-bit results with ones, so a word that the roll leaves unwritten shows.
    poke_words(kRecords + 0x100, {0xFFFFFFFF});
    game_call<GameFn::roll_seeded_entry_values>(kRecords, kRecords + 0x100, kRecords + 0x102);
    EXPECT_EQ(rd16(kRecords + 0x100), test.first);
    EXPECT_EQ(rd16(kRecords + 0x102), 1000 + test.first);
    std::vector<std::uint32_t> asked(test.draws.size() - 1, 99);
    // The last draw spans 0 to 9 in the upper bands and 0 to 29 in the lowest.
    asked.push_back(test.draws.size() == 5 && test.draws[3] < 98 ? 29 : 9);
    EXPECT_EQ(draws_asked(), asked);
    EXPECT_EQ(crt_random_seed(), 61u);
  }
  // Without the flag neither result may be written, so the planted pattern has to survive whole.
  system.flags().set(0);
  poke_words(kRecords + 0x100, {0xABCDEF12});
  game_call<GameFn::roll_seeded_entry_values>(kRecords, kRecords + 0x100, kRecords + 0x102);
  EXPECT_EQ(rd32(kRecords + 0x100), 0xABCDEF12u);
}

}  // namespace
