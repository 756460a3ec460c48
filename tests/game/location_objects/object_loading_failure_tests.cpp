// Descriptions and script resources that end the game: the game's own
// assertions, and resources whose lengths or items run past their end, which
// end it naming the resource without a read behind it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "game/location_objects/token_reader.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_mutations.h"
#include "tests/game/support/object_test.h"

namespace {

// Drops the last count bytes, which must not be more than there are. The lengths written inside
// stay as they were, so a cut item claims more bytes than follow it.
Bytes cut(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(count));
}

// An item of the full size, with its text at offset 15; the cases that need a short item write
// their own bytes instead.
Bytes entry_item() { return FieldBytes(kDialogueItemSize).text(15, "hello").bytes(); }

// A script resource: its word, a header and the sections.
Bytes script_with(const DescriptionBuilder& sections) {
  DescriptionBuilder script;
  script.word(kScriptResourceWord).sized(FieldBytes(kScriptHeaderSize).bytes());
  return script.raw(sections.bytes()).bytes();
}

// Returned as a builder, so that a case can chain further sections behind it.
DescriptionBuilder empty_section(std::uint16_t token) {
  DescriptionBuilder section;
  section.word(token).count(0);
  return section;
}

constexpr std::uint32_t kFailingObject = 0x30012;  // listed in the number table

// One way for a load to fail: the resources to load, the allocation to refuse and the debug lines
// and fatal call expected from it.
struct FailureCase {
  const char* name;
  std::optional<Bytes> description;  // none: no such resource
  Bytes script;  // none when empty
  AssertionFailure assertion;
  // A debug line of its own before the assertion's two.
  std::vector<std::uint32_t> first_line = {};
  // Size of the allocation to refuse. Without a value it equals no requested size, so every
  // allocation goes through.
  std::optional<std::uint32_t> failing_size = std::nullopt;
};

class ObjectLoadingFailures : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // 196626 is 0x30012 in decimal. The entry makes the load go on to the object's companion and
    // script resource once its description is read.
    add_number_table("196626\n");
  }
  // Loads object kFailingObject from these resources, expecting the game to end.
  void load_to_the_end(const std::optional<Bytes>& description, const Bytes& script = {}) {
    // Prints and fatals are compared as whole lists, so those of an earlier case have to go first.
    g_service_fakes = {};
    // Both resources are removed before the new ones are added; otherwise a case without a
    // description or script would find the one of the case before.
    g_resource_blobs.blobs.erase(description_name(kFailingObject));
    g_resource_blobs.blobs.erase(script_name(kFailingObject));
    if (description) add_description(kFailingObject, *description);
    if (!script.empty()) add_script(kFailingObject, script);
    // A record still on the loaded list would be taken as it is, with its sprite set up again, and
    // the resources would not be read at all.
    wr32(kLoadedObjects, 0);
    expect_game_end([] { game_call<GameFn::object_load>(kFailingObject); });
  }
};

TEST_F(ObjectLoadingFailures, EachDocumentedFailureEndsInItsAssertion) {
  const Bytes plain = description_with(header_item());
  // Tokens are compared as signed sixteen-bit values: 0x8000 counts as below 0x1101 and is printed
  // as 0xFFFF8000, while 0x1106 is too high and is printed unchanged. In the repeated section
  // cases another section may stand between the two, which shows that the check does not depend on
  // their being neighbours.
  const std::vector<FailureCase> cases = {
      {"no description resource", std::nullopt, {},
       {0x4FE382, 0x4FE374, 0x4FE39B, 0x4FE386, 522, 0x4FE3BF}},
      {"a first token other than 0x1100",
       DescriptionBuilder().word(0x1101).sized(header_item().bytes()).bytes(),
       {},
       {0x4FE32C, 0x4FE321, 0x4FE345, 0x4FE330, 515, 0x4FE369}},
      {"a section token above 0x1105",
       description_with(header_item(), DescriptionBuilder().word(0x1106)),
       {},
       {0x4FE2D5, 0x4FE2C6, 0x4FE2EE, 0x4FE2D9, 510, 0x4FE312},
       {0x4FE2B5, 0x1106}},
      {"a section token below 0x1101, printed sign-extended",
       description_with(header_item(), DescriptionBuilder().word(0x8000)),
       {},
       {0x4FE2D5, 0x4FE2C6, 0x4FE2EE, 0x4FE2D9, 510, 0x4FE312},
       {0x4FE2B5, 0xFFFF8000}},
      {"a dialogue entry followed by another token",
       description_with(header_item(0x4455),
                        DescriptionBuilder().word(kDialogueWord).sized(entry_item()).word(0x1102)),
       {},
       {0x4FE26C, 0x4FE260, 0x4FE285, 0x4FE270, 487, 0x4FE2A9},
       {0x4FE236, 0x4455}},
      {"no memory for the record", plain, {},
       {0x4FEAE8, 0x4FEAD9, 0x4FEB01, 0x4FEAEC, 1005, 0x4FEB25}, {}, kObjectRecordBytes},
      {"no memory for a dialogue entry",
       description_with(header_item(),
                        DescriptionBuilder().word(kDialogueWord).sized(entry_item()).word(
                            kListEndWord)),
       {},
       {0x4FE3F5, 0x4FE3E7, 0x4FE40E, 0x4FE3F9, 533, 0x4FE432},
       {},
       kDialogueEntryBytes},
      {"a script resource that does not start with 0x1139", plain,
       DescriptionBuilder().word(0x1100).sized(FieldBytes(kScriptHeaderSize).bytes()).bytes(),
       {0x4FEB71, 0x4FEB5F, 0x4FEB8A, 0x4FEB75, 1100, 0x4FEBAE}},
      {"a second 0x1136 section", plain,
       script_with(empty_section(0x1136).word(0x1137).count(0).word(0x1136).count(0)),
       {0x4FEBD7, 0x4FEBC0, 0x4FEBF0, 0x4FEBDB, 1131, 0x4FEC14}},
      {"a second 0x1137 section", plain,
       script_with(empty_section(0x1137).word(0x1137).count(0)),
       {0x4FEC41, 0x4FEC2B, 0x4FEC5A, 0x4FEC45, 1138, 0x4FEC7E}},
      {"a second 0x1138 section", plain,
       script_with(empty_section(0x1138).word(0x1136).count(0).word(0x1138).count(0)),
       {0x4FECAB, 0x4FEC94, 0x4FECC4, 0x4FECAF, 1145, 0x4FECE8}},
      {"another token in the script resource", plain, script_with(empty_section(0x1102)),
       {0x4FED15, 0x4FECFF, 0x4FED2E, 0x4FED19, 1150, 0x4FED52}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    arm_assertion(c.assertion);
    // The first word of an extra line is the address of its format, which needs a text in guest
    // memory before the load prints with it.
    if (!c.first_line.empty()) poke_text(c.first_line[0], "%x\n");
    poke_text(0x500561, "companion %x\n");
    // Set anew for each case, so a size refused in one case is not refused in the next. The loader
    // does not clear it, as it resets the service fakes alone.
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) { return size == c.failing_size; };
    load_to_the_end(c.description, c.script);

    std::vector<std::vector<std::uint32_t>> lines;
    // A case with a script has a good description and gets as far as the companion, whose line is
    // printed before the script is read. The cases without a script end earlier and lack this
    // line.
    if (!c.script.empty()) lines.push_back({0x500561, kFailingObject});
    if (!c.first_line.empty()) lines.push_back(c.first_line);
    // An assertion prints its message, then the place in the source, and then makes the fatal call
    // checked below. Comparing the whole list also rules out further output in between.
    lines.push_back({c.assertion.message_format, c.assertion.message});
    lines.push_back({c.assertion.where_format, c.assertion.source_file, c.assertion.line});
    EXPECT_EQ(g_service_fakes.prints, lines);
    EXPECT_EQ(g_service_fakes.fatals,
              (std::vector<FatalCall>{{0, c.assertion.fatal_message, 0xFFFFFFFF}}));
  }
}

TEST_F(ObjectLoadingFailures, NoMemoryForACompanionEndsTheGameLikeItsNeighbours) {
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == kCompanionBytes; };
  // No script resource is given: a listed object's companion is allocated all the same, so the
  // refused size is still reached.
  load_to_the_end(description_with(header_item()));
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  // This end is checked by its text, as it is not one of the assertions with known message
  // addresses.
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
  // The sprite is set up after the companion, so the load must not have got that far.
  EXPECT_TRUE(calls_of(GameFn::object_setup_sprite).empty());
}

TEST_F(ObjectLoadingFailures, ItemsAndLengthsPastTheResourcesEndNameTheResource) {
  const Bytes header = header_item().bytes();
  const DescriptionBuilder one_entry = DescriptionBuilder().word(kDialogueWord).sized(entry_item());
  const Bytes plain = description_with(header_item());
  // Its empty section comes last: cutting one byte spoils the section, while cutting five reaches
  // back into the header.
  const Bytes valid_script = script_with(empty_section(0x1136));
  // Each case names the function that must notice the bad length. The header length 0xFFFF is read
  // as -1, so it has to be refused as negative and not taken for a large size. A short item is
  // tried with more bytes behind it as well as at the very end, since a check against the
  // resource's end alone would miss the first.
  const struct {
    const char* name;
    Bytes description;
    Bytes script;
    const char* reader;
  } cases[] = {
      {"an empty description", Bytes{}, {}, "object_desc_load"},
      {"a description of one byte", Bytes{0x00}, {}, "object_desc_load"},
      {"a header item shorter than is read, inside the resource",
       DescriptionBuilder()
           .word(kDescriptionWord)
           .sized(Bytes(kHeaderItemSize - 1, 0))
           .word(0x1102)
           .count(0)
           .bytes(),
       {}, "object_desc_load"},
      {"a negative header length",
       DescriptionBuilder().word(kDescriptionWord).word(0xFFFF).raw(header).bytes(), {},
       "object_desc_load"},
      {"a header length past the end", cut(plain, 1), {}, "object_desc_load"},
      {"a section token cut in half",
       description_with(header_item(), DescriptionBuilder().raw({1})), {}, "object_desc_load"},
      {"an entry length past the end",
       cut(description_with(header_item(), one_entry), 1), {}, "object_desc_load"},
      {"an entry item shorter than is read at the end",
       description_with(header_item(), DescriptionBuilder().word(kDialogueWord).sized({1, 2, 3})),
       {}, "object_dialogue_entry_create"},
      {"a dialogue section without its end", description_with(header_item(), one_entry), {},
       "object_desc_load"},
      {"an extra item shorter than is read at the end",
       description_with(header_item(),
                        DescriptionBuilder(one_entry).word(kExtraItemWord).sized({1, 2, 3, 4})),
       {}, "object_desc_load"},
      {"a script section past the end",
       description_with(header_item(),
                        DescriptionBuilder().word(0x1102).count(1).group().item(op5(1))),
       {}, "object_desc_parse"},
      {"a script header length past the end", plain, cut(valid_script, 5),
       "object_companion_load"},
      {"a script header shorter than is read at the end", plain,
       DescriptionBuilder().word(kScriptResourceWord).sized({1, 2, 3}).bytes(),
       "object_companion_load"},
      {"a script section past the end of the script resource", plain, cut(valid_script, 1),
       "object_desc_parse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load_to_the_end(c.description, c.script);
    // The cases with a script have a sound description, so the script resource is the one to be
    // named; in the others it is the description.
    expect_malformed(c.script.empty() ? description_name(kFailingObject) : script_name(kFailingObject),
                     c.reader);
  }
  // Asked once after all the cases, so a single read past an end in one of them is enough to fail.
  EXPECT_FALSE(read_past_a_resource());
  // An ended load must not leave its bound behind, where it would apply to later reads.
  EXPECT_FALSE(current_resource_bound().has_value());
}

// Every kind of section with entries, extra items and groups: the
// description that the mutants are made of.
Bytes rich_description() {
  // Starts from the common header item and gives it a flag byte and both texts, so that mutants
  // can damage those fields too.
  FieldBytes header = header_item(0x30012);
  header.set(32, 1, 0x20).text(40, "brass lamp").text(88, "lamp-talk-first");
  FieldBytes extra(kExtraItemSize);
  extra.set(0, 4, 3).set(4, 4, 4).set(8, 2, 5);
  DescriptionBuilder sections;
  // Of the two dialogue entries the first has an extra item and the second has none, and section
  // 0x1103 is empty next to filled ones, so the mutants start from both forms.
  sections.word(kDialogueWord)
      .sized(entry_item())
      .word(kExtraItemWord)
      .sized(extra.bytes())
      .word(kDialogueWord)
      .sized(entry_item())
      .word(kListEndWord)
      .word(0x1102).count(2).group().item(op5(1)).end_group()
      .group().item(ScriptPayload(0x1106)).list({ScriptPayload(0x1114), ScriptPayload(0x1114)})
      .end_group()
      .word(0x1103).count(0)
      .word(0x1104).count(1).group({1, 2}).item(ScriptPayload(0x1118)).block(kFirstAnswerWord)
      .item(op5(2)).end_blocks().end_group()
      .word(0x1105).count(1).group().list({ScriptPayload(0x1109).set(kOp2PayloadMode, 4)})
      .end_group();
  return description_with(header, sections);
}

TEST_F(ObjectLoadingFailures, MutantsOfARichDescriptionEndInARecordOrADocumentedEnd) {
  const Bytes original = rich_description();
  // The unchanged description must load first; if it did not, the ends of its mutants would say
  // nothing about the mutations.
  ASSERT_NE(load_description(original), 0u);
  const std::string name = description_name(1);
  // Addresses of the fatal messages that count as documented ends. The first three are the last
  // members of the token assertions in the cases above.
  const std::set<std::uint32_t> documented = {
      0x4FE369, 0x4FE312, 0x4FE2A9,                      // the description's own
      0x4FE146, 0x4FE0EC, 0x4FE015, 0x4FE085, 0x4FE672,  // its script lists'
  };
  ResourceMutator mutator(
      66, {0x1100, 0x1101, 0x1102, 0x1105, 0x1125, 0x1140, 0x1124, 0x1123, 0x0000, 0xFFFF});
  ParseEnds ends;
  for (int mutant = 0; mutant < 2000; ++mutant) {
    SCOPED_TRACE(mutant);
    const Bytes bytes = mutator.mutant(original);
    // The check for unreleased blobs below must see this mutant's loads alone; a mutant that ended
    // the game may have left its blob unreleased.
    forget_resource_loads();
    // A mutant may load, end in one of the documented messages or end as malformed under the
    // description's name, and the matching count in ends goes up.
    count_end(
        [&] {
          // Reached when the load returns: the mutant then has to give a record and release its
          // resource. When the game ends inside the load, neither check runs.
          EXPECT_NE(load_description(bytes), 0u);
          EXPECT_TRUE(unreleased_blobs().empty());
        },
        documented, "Malformed resource " + name, ends);
  }
  EXPECT_FALSE(read_past_a_resource());
  // Each kind of end must have occurred at least once, otherwise the loop would pass without
  // having tested that path.
  EXPECT_GT(ends.parsed, 0);
  EXPECT_GT(ends.documented, 0);
  EXPECT_GT(ends.malformed, 0);
}

}  // namespace
