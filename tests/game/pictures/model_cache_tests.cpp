/*
 * Checks how model files become cached models in guest memory, and how loads that cannot finish
 * end in a report. A test builds a file from ModelData, registers it as a member, loads it with
 * load_model and compares the memory behind the returned address with the data the file was built
 * from. Plain and scripted models differ in the sign of the part count, and one field leads to the
 * part flags either directly or through a draw script. The model list outlives a load, so the
 * loops that rebuild SHIP.3D empty it before each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/pictures/picture_stream.h"
#include "game/render3d/draw_script.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/model_test.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/support/memory_resources.h"

namespace {

// The arrays of a part: the field that points at each and its data.
struct PartArrayCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  GuestField<std::uint32_t> (*field)(const ModelPart& part);
  Bytes ModelPartData::*data;
};

// Pairs the loaded side of an array with its source side, so expect_parts can check them all in
// one loop. An array left out of this table would go unchecked there.
const PartArrayCase kPartArrays[] = {
    {"points", [](const ModelPart& p) { return p.points(); }, &ModelPartData::points},
    {"texture coordinates", [](const ModelPart& p) { return p.texture_coordinates(); },
     &ModelPartData::texture_coordinates},
    {"point values", [](const ModelPart& p) { return p.point_values(); },
     &ModelPartData::point_values},
    {"kind-4 argument", [](const ModelPart& p) { return p.kind4_argument(); },
     &ModelPartData::kind4_argument},
    {"faces", [](const ModelPart& p) { return p.faces(); }, &ModelPartData::faces},
    {"vertex normals", [](const ModelPart& p) { return p.vertex_normals(); },
     &ModelPartData::vertex_normals},
    {"face normals", [](const ModelPart& p) { return p.face_normals(); },
     &ModelPartData::face_normals},
    {"face planes", [](const ModelPart& p) { return p.face_planes(); },
     &ModelPartData::face_planes},
};

// Expects the loaded model's parts to be those of `data`: the counts and
// kinds, and each array found through its pointer (an absent one 0).
void expect_parts(const Model& model, const ModelData& data) {
  // A scripted model holds its part count negated, so the magnitude is compared: 3 and -3 both
  // stand for three parts.
  ASSERT_EQ(std::abs(model.part_count().get()), static_cast<int>(data.parts.size()));
  for (std::size_t i = 0; i < data.parts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "part " << i);
    const ModelPartData& expected = data.parts[i];
    // Part records lie back to back, so part 2 starts 2 * ModelPart::kBytes after the first.
    const ModelPart part(model.parts().get() + static_cast<std::uint32_t>(i) * ModelPart::kBytes);
    EXPECT_EQ(part.point_count().get(), expected.point_count);
    EXPECT_EQ(part.face_count().get(), expected.face_count);
    EXPECT_EQ(part.kind().get(), expected.kind);
    for (const PartArrayCase& array : kPartArrays) {
      SCOPED_TRACE(array.name);
      const Bytes& bytes = expected.*array.data;
      const std::uint32_t address = array.field(part).get();
      // Points are exempt from the rule that an absent array has pointer 0: a points offset of 0
      // is relocated like any other and ends up as the address of the block. For an empty points
      // array the comparison below then covers zero bytes.
      if (bytes.empty() && array.data != &ModelPartData::points) {
        EXPECT_EQ(address, 0u);
      } else {
        EXPECT_EQ(peek_bytes(address, bytes.size()), bytes);
      }
    }
  }
}

// The first entry of the model list.
CacheEntry first_model_entry() { return CacheEntry(CacheLists::models.get()); }

using ModelCache = ModelTest;

// The expected pointers are all the block's address plus the offset that build_model recorded,
// which shows that the arrays stay inside the one allocation.
TEST_F(ModelCache, APlainModelIsReadIntoOneBlockAndItsOffsetsBecomePointers) {
  ModelData data = three_part_model();
  // A nonzero value in the file, so that the 0 expected after the load shows the field is reset
  // and not taken over from the file.
  data.palette_field = 0x00123456;
  data.part_flags = {0, 1, 0};
  // A part without points whose points offset is 0.
  data.parts[2].point_count = 0;
  data.parts[2].points.clear();
  BuiltModel built = build_model(data);
  // Overwrites the four bytes of the points offset in the third part's record, after the builder
  // has laid out the file.
  built.put(built.part_field(2, 12), 4, 0);
  add_member("SHIP.3D", built.file);

  const Model model(load_model("SHIP.3D"));
  const std::uint32_t block = model.address();
  ASSERT_NE(block, 0u);
  EXPECT_EQ(block_bytes(block).size(), built.image_size());
  EXPECT_EQ(model.palette().get(), 0u);
  EXPECT_EQ(model.part_count().get(), 3);
  EXPECT_EQ(model.parts().get(), block + built.parts);
  EXPECT_EQ(model.part_flags_or_script().get(), block + built.part_flags);
  EXPECT_EQ(peek_bytes(model.part_flags_or_script().get(), 3), (Bytes{0, 1, 0}));
  expect_parts(model, data);
  // Offset 0 plus the block's address gives the block itself, not a null pointer.
  EXPECT_EQ(ModelPart(model.parts().get() + 2 * ModelPart::kBytes).points().get(), block);
  EXPECT_TRUE(recorder_.calls_of(GameFn::run_draw_script).empty());

  EXPECT_EQ(peek_text(first_model_entry().name()), "SHIP.3D");
  EXPECT_EQ(first_model_entry().extra_users().get(), 0);
  EXPECT_EQ(first_model_entry().item().get(), block);
  EXPECT_EQ(rds32(kPictureStreamSlot), -1);
  // The block and the cache entry.
  EXPECT_EQ(live_heap_blocks().size(), 2u);
}

TEST_F(ModelCache, AScriptedModelClearsItsPartFlagsAndRunsTheLoadCodeOnce) {
  ModelData data = three_part_model();
  data.scripted = true;
  data.part_flags = {7, 7, 7};
  const BuiltModel built = build_model(data);
  add_member("SHIP.3D", built.file);
  std::uint32_t flags = 0;
  // The fake looks at the flags while the load is still running. This pins the order: the script's
  // pointers must be relocated and the flags cleared from 7 to 0 before the load code starts,
  // since load code may hide parts.
  recorder_.fake(GameFn::run_draw_script, 2, [&flags](const RecordedCall& call) {
    flags = DrawScript(call.arguments[0]).part_flags().get();
    EXPECT_EQ(peek_bytes(flags, 3), Bytes(3, 0));
    return 0u;
  });

  const Model model(load_model("SHIP.3D"));
  const std::uint32_t block = model.address();
  EXPECT_EQ(model.part_count().get(), -3);
  // The field that holds the flags' address in a plain model holds the script's address here; the
  // flags are reached through the script.
  EXPECT_EQ(model.part_flags_or_script().get(), block + built.script);
  EXPECT_EQ(recorder_.calls_of(GameFn::run_draw_script),
            (std::vector<RecordedCall>{{GameFn::run_draw_script, {block + built.script, 0}}}));
  const DrawScript script(block + built.script);
  EXPECT_EQ(flags, block + built.part_flags);
  EXPECT_EQ(peek_bytes(script.variables().get(), data.script_variables.size()),
            data.script_variables);
  EXPECT_EQ(peek_bytes(script.load_code().get(), data.script_load_code.size()),
            data.script_load_code);
  EXPECT_EQ(peek_bytes(script.draw_code().get(), data.script_draw_code.size()),
            data.script_draw_code);
  expect_parts(model, data);
}

TEST_F(ModelCache, TheLoadCodeOfAScriptedModelHidesOnlyPartsTheModelHas) {
  ModelData data = three_part_model();
  data.scripted = true;
  data.part_flags = {7, 7, 7, 7};  // a fourth byte past the model's parts
  // Push 3 (no such part) and 1, hide both, end.
  data.script_load_code.clear();
  // The code is a row of 32-bit words in pairs of an opcode and its operand; the operand 2 of
  // hide_parts is the number of part indices taken from the stack.
  const std::int32_t load_code[] = {DrawScriptCode::integer_immediate, 3,
                                    DrawScriptCode::integer_immediate, 1,
                                    DrawScriptCode::hide_parts,        2,
                                    DrawScriptCode::end,               0};
  // Writes each word with its lowest byte first, so 3 becomes 03 00 00 00.
  for (const std::int32_t word : load_code)
    for (int shift = 0; shift < 32; shift += 8)
      data.script_load_code.push_back(static_cast<std::uint8_t>(word >> shift));
  add_member("SHIP.3D", build_model(data).file);
  // Passes the call on to the real interpreter, so that the load code takes effect during the
  // load.
  recorder_.fake(GameFn::run_draw_script, 2, [](const RecordedCall& call) {
    run_draw_script(call.arguments[0], static_cast<std::int32_t>(call.arguments[1]));
    return 0u;
  });

  const Model model(load_model("SHIP.3D"));
  const DrawScript script(model.part_flags_or_script().get());
  // The load clears three flags, one for each part, and the script then sets flag 1. The fourth
  // byte keeps its 7, so neither the clearing nor the request to hide part 3 reached past the
  // model's parts.
  EXPECT_EQ(peek_bytes(script.part_flags().get(), 4), (Bytes{0, 1, 0, 7}));
}

TEST_F(ModelCache, TheSameNameTwiceSharesOneBlockAndTheLastReleaseFreesItWithPaletteAndTable) {
  add_member("SHIP.3D", build_model(three_part_model()).file);
  TextureTableData table;
  table.entries = {{.picture = "A.GIF"}, {}, {}};
  add_member("SHIP.TEX", build_texture_table(table));
  add_member("A.GIF", build_gif(single_image_gif(2, 1, 2, {1, 2})));

  const std::uint32_t model = load_model("SHIP.3D");
  load_textured(model, "SHIP.TEX");
  ASSERT_NE(Model(model).palette().get(), 0u);
  // The second load is answered from the list: same address, no second open of the member, and one
  // user more on the existing entry.
  EXPECT_EQ(load_model("SHIP.3D"), model);
  EXPECT_EQ(std::count(g_memory_resources.opens.begin(), g_memory_resources.opens.end(),
                       std::string("SHIP.3D")),
            1);
  // Counts the users beyond the first, so two loads give 1 and a single load gives 0.
  EXPECT_EQ(first_model_entry().extra_users().get(), 1);
  EXPECT_EQ(first_model_entry().next().get(), 0u);

  const auto frees = g_shell_fakes.frees.size();
  // An address that matches no entry must leave the counts and the heap as they are; it lies
  // inside the block, so a match by range would show up here.
  release_model(model + 4);  // no model of the cache
  release_model(model);
  EXPECT_EQ(g_shell_fakes.frees.size(), frees);
  EXPECT_EQ(first_model_entry().extra_users().get(), 0);
  // With no extra users left, this release takes down the model together with the texture table
  // and the picture that load_textured brought in, which empties all three lists.
  release_model(model);
  for (const auto head : {CacheLists::models, CacheLists::texture_tables, CacheLists::pictures})
    EXPECT_EQ(head.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(ModelCache, HeaderCountsUpTo5000AreAcceptedAndAnythingElseInTheHeaderEndsInTheReport) {
  const struct {
    const char* name;
    std::uint16_t version, first, second;
    std::vector<std::string> lines;  // empty: loaded
  } cases[] = {
      {"5000 and 5000", 110, 5000, 5000, {}},
      {"first 5001",
       110,
       5001,
       0,
       {"Model has 5001 points", "At most 5000 points", "Too many points"}},
      {"second 65535",
       110,
       7,
       65535,
       {"Model has 65535 faces", "At most 5000 faces", "Too many faces"}},
      {"version 111",
       111,
       0,
       0,
       {"Model version 1.11", "Library version 1.10", "Model version differs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shell_heap_fakes(true);
    // Without this, the entry loaded by an earlier case would answer for SHIP.3D and the new
    // header would not be read.
    CacheLists::models.set(0);
    ModelData data = three_part_model();
    data.version = c.version;
    // Changes just the header's counts; the parts and their arrays stay those of the three-part
    // model.
    data.first_count = c.first;
    data.second_count = c.second;
    add_member("SHIP.3D", build_model(data).file);
    if (c.lines.empty()) {
      EXPECT_NE(load_model("SHIP.3D"), 0u);
      continue;
    }
    EXPECT_EQ(report_of([this] { load_model("SHIP.3D"); }), c.lines);
    // A refused load must leave neither a list entry nor a heap block behind.
    EXPECT_EQ(CacheLists::models.get(), 0u);
    EXPECT_TRUE(live_heap_blocks().empty());
  }
}

TEST_F(ModelCache, AFileThatOpensUnderNeitherNameEndsInTheReport) {
  poke_text(kModelPrefix, "HI");
  EXPECT_EQ(report_of([this] { load_model("GONE.3D"); }),
            (std::vector<std::string>{"Cannot open GONE.3D", "Model file missing"}));
  // The name with the prefix is tried first, then the bare one; the report names the bare one.
  EXPECT_EQ(g_memory_resources.opens, (std::vector<std::string>{"HIGONE.3D", "GONE.3D"}));
}

TEST_F(ModelCache, ImageAndEntryThatCannotBeAllocatedEndInTheReport) {
  const BuiltModel built = build_model(three_part_model());
  // Each case gives the size of the request that is to fail, which tells the image's allocation
  // from the cache entry's.
  expect_refused(
      "SHIP.3D",
      {{"image",
        built.file,
        built.image_size(),
        {"No memory for model SHIP.3D", "Model not loaded"}},
       {"entry",
        built.file,
        CacheEntry::kBytes,
        {"No memory for a model entry", "Model cache not extended"}}},
      [this] { load_model("SHIP.3D"); }, [] {});
}

TEST_F(ModelCache, PartFlagsAreSetAndClearedOnlyForPartsOfTheModel) {
  for (const bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted" : "plain");
    // Both passes use the same name, so a leftover entry would hand the plain model to the
    // scripted pass.
    CacheLists::models.set(0);
    ModelData data = three_part_model();
    data.scripted = scripted;
    add_member("SHIP.3D", build_model(data).file);
    const Model model(load_model("SHIP.3D"));
    const std::uint32_t flags =
        scripted ? DrawScript(model.part_flags_or_script().get()).part_flags().get()
                 : model.part_flags_or_script().get();
    // The byte behind the three flags, kept to show that part 3 does not write there.
    const std::uint8_t after = rd8(flags + 3);

    // Parts 0 and 2 are in range; 3, -1 and INT_MIN are not and must be ignored. In the scripted
    // pass the count is stored as -3, so the range check has to work from its magnitude.
    for (const std::int32_t part : {0, 2, 3, -1, INT_MIN})
      game_call<GameFn::model_mark_part_hidden>(model.address(), part);
    EXPECT_EQ(peek_bytes(flags, 4), (Bytes{1, 0, 1, after}));
    // Clearing part 2 leaves part 0 hidden, so the flags go from 1, 0, 1 to 1, 0, 0.
    for (const std::int32_t part : {2, 3, -1})
      game_call<GameFn::model_clear_part_hidden>(model.address(), part);
    EXPECT_EQ(peek_bytes(flags, 4), (Bytes{1, 0, 0, after}));
  }
}

}  // namespace
