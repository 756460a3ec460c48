/*
 * Checks which model images the loader accepts and what it reports for the rest. Each case builds
 * a sound three-part model, patches a few bytes through BuiltModel's field offsets and loads the
 * result; an empty fault means that the load must succeed. Many cases sit one byte or one count
 * beyond a limit, some exactly on it, so the table pins the limits themselves. A refused model
 * must leave no cache entry, no heap block and no drawing script run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/pictures/cache_records.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/model_test.h"

namespace {

// Follows an offset stored in the file; the answer counts from the image, so callers add the
// header size before using it as a file position.
std::uint32_t file_u32(const BuiltModel& built, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{built.file.at(offset + i)} << (8 * i);
  return value;
}

// A change to the file of `three_part_model` (with a drawing script when
// `scripted`) and what the report says of it; nothing: the file loads.
struct DamagedModel {
  // Damage works on the finished file, while the offsets kept in BuiltModel still tell where the
  // builder put things.
  const char* name;
  bool scripted;
  std::function<void(BuiltModel&)> damage;
  std::string fault;
};

// Model record +8 and +40, part fields +0 to +40, script fields +0 to +12.
constexpr std::uint32_t kParts = 8, kFlagsOrScript = 40;
// Offsets within a 44-byte part record; they have to match the order in which build_model writes
// its fields.
constexpr std::uint32_t kPointCount = 0, kFaceCount = 4, kPoints = 12, kKind4 = 24, kFaces = 28;
constexpr std::uint32_t kScriptFlags = 0, kScriptDrawCode = 12;

// Sizes used below: the parts take 3 * 44 = 132 bytes, the part flags 3, part 0's faces 2 * 8 = 16
// and part 1's points 4 * 12 = 48. An offset of the image size minus one less than the array's
// length therefore ends one byte too far, as 525 - 131 + 132 = 526 does for the parts.
const std::vector<DamagedModel>& damaged_models() {
  static const std::vector<DamagedModel> cases = {
      {"ends inside its header", false, [](BuiltModel& m) { m.file.resize(7); },
       "ends inside its header"},
      {"image shorter than its size", false, [](BuiltModel& m) { m.file.pop_back(); },
       "ends before the 525 bytes that its header announces"},
      {"image smaller than a model record", false,
       [](BuiltModel& m) {
         // The size in the header is lowered along with the file, so the length check passes and
         // the 44-byte minimum is what fails.
         m.file.resize(BuiltModel::kHeaderBytes + 43);
         m.put(0, 4, 43);
       },
       "image of 43 bytes, smaller than a model record"},
      {"parts run past the image", false,
       [](BuiltModel& m) { m.put(m.model_field(kParts), 4, m.image_size() - 131); },
       "parts past the image"},
      {"part flags run past the image", false,
       [](BuiltModel& m) { m.put(m.model_field(kFlagsOrScript), 4, m.image_size() - 2); },
       "part flags past the image"},
      {"faces offset past the image", false,
       [](BuiltModel& m) { m.put(m.part_field(0, kFaces), 4, m.image_size() + 100); },
       "part 0 faces past the image"},
      {"faces offset far past the image", false,
       [](BuiltModel& m) { m.put(m.part_field(0, kFaces), 4, 0xFFFFFFF0); },
       "part 0 faces past the image"},
      {"points run past the image", false,
       [](BuiltModel& m) { m.put(m.part_field(1, kPoints), 4, m.image_size() - 47); },
       "part 1 points past the image"},
      {"the points of a part without points end the image", false,
       [](BuiltModel& m) {
         // An array of no bytes may start exactly at the image's end, unlike the kind-4 argument
         // below, which needs at least one byte there.
         m.put(m.part_field(2, kPointCount), 4, 0);
         m.put(m.part_field(2, kPoints), 4, m.image_size());
       },
       ""},
      {"kind-4 argument at the image's end", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kKind4), 4, m.image_size()); },
       "part 2 kind-4 argument past the image"},
      {"kind-4 argument at the last byte", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kKind4), 4, m.image_size() - 1); }, ""},
      {"faces of a part not drawn at the last byte", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kFaces), 4, m.image_size() - 1); }, ""},
      {"face corner at the point count", false,
       [](BuiltModel& m) {
         // A triangle's record is 2 + 3 * 2 = 8 bytes, so +10 is the first corner of face 1,
         // behind its material word. Point 3 is the first index out of range for 3 points.
         m.put(BuiltModel::kHeaderBytes + file_u32(m, m.part_field(0, kFaces)) + 10, 2, 3);
       },
       "part 0 face 1 names point 3 of 3"},
      {"negative face corner", false,
       [](BuiltModel& m) {
         // +8 is the fourth corner of a quadrangle, the last one a check of its corners reaches;
         // 0xFFFF reads as -1 because corners are signed.
         m.put(BuiltModel::kHeaderBytes + file_u32(m, m.part_field(1, kFaces)) + 8, 2, 0xFFFF);
       },
       "part 1 face 0 names point -1 of 4"},
      {"5001 points in a part", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kPointCount), 4, 5001); },
       "part 2 has 5001 points, more than 5000"},
      {"-5001 points in a part", false,
       [](BuiltModel& m) {
         // The limit applies to the magnitude, and the report names it without the sign.
         m.put(m.part_field(2, kPointCount), 4, static_cast<std::uint32_t>(-5001));
       },
       "part 2 has 5001 points, more than 5000"},
      {"5000 faces in a part", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kFaceCount), 4, 5000); }, ""},
      {"5001 faces in a part", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kFaceCount), 4, 5001); },
       "part 2 has 5001 faces, not 0 to 5000"},
      {"negative face count", false,
       [](BuiltModel& m) { m.put(m.part_field(2, kFaceCount), 4, 0xFFFFFFFF); },
       "part 2 has -1 faces, not 0 to 5000"},
      {"faces over the parts", false,
       [](BuiltModel& m) { m.put(m.part_field(0, kFaces), 4, m.parts + 20); },
       "part 0 faces and parts overlap"},
      {"faces over the part flags", false,
       [](BuiltModel& m) { m.put(m.part_field(0, kFaces), 4, m.part_flags + 1); },
       "part 0 faces and part flags overlap"},
      {"a drawn part's faces absent", false,
       [](BuiltModel& m) { m.put(m.part_field(1, kFaces), 4, 0); },
       "part 1 has faces but no face list"},
      {"part flags over the parts", false,
       [](BuiltModel& m) { m.put(m.model_field(kFlagsOrScript), 4, m.parts + 43); },
       "parts and part flags overlap"},
      {"parts over the model record", false,
       [](BuiltModel& m) { m.put(m.model_field(kParts), 4, 0); }, "model record and parts overlap"},
      {"script runs past the image", true,
       [](BuiltModel& m) { m.put(m.model_field(kFlagsOrScript), 4, m.image_size() - 8); },
       "drawing script past the image"},
      {"script's part flags run past the image", true,
       [](BuiltModel& m) { m.put(m.script_field(kScriptFlags), 4, m.image_size() - 2); },
       "part flags past the image"},
      {"script's draw code at the image's end", true,
       [](BuiltModel& m) { m.put(m.script_field(kScriptDrawCode), 4, m.image_size()); },
       "drawing script's draw code past the image"},
      {"script's part flags over the parts", true,
       [](BuiltModel& m) { m.put(m.script_field(kScriptFlags), 4, m.parts + 100); },
       "parts and part flags overlap"},
      {"script's part flags over the script", true,
       [](BuiltModel& m) { m.put(m.script_field(kScriptFlags), 4, m.script + 8); },
       "drawing script and part flags overlap"},
  };
  return cases;
}

using ModelValidation = ModelTest;

TEST_F(ModelValidation, ADamagedImageEndsInTheReportNamingTheFileWithNothingKept) {
  // The limit cases on part 2 rely on its kind 0: its 5000 faces pass without a face list, whereas
  // part 1, which is drawn, is refused for lacking one.
  for (const DamagedModel& c : damaged_models()) {
    SCOPED_TRACE(c.name);
    reset_shell_heap_fakes(true);
    // An accepted case leaves its model in the cache, so the head is cleared together with the
    // heap; otherwise the later check for an empty cache would meet an old entry.
    CacheLists::models.set(0);
    recorder_.clear();
    ModelData data = three_part_model();
    data.scripted = c.scripted;
    BuiltModel built = build_model(data);
    c.damage(built);
    add_member("SHIP.3D", built.file);
    if (c.fault.empty()) {
      // Goes straight to the next case, since the checks below hold only for refused files.
      EXPECT_NE(load_model("SHIP.3D"), 0u);
      continue;
    }
    EXPECT_EQ(report_of([this] { load_model("SHIP.3D"); }),
              std::vector<std::string>{"SHIP.3D: " + c.fault});
    EXPECT_EQ(CacheLists::models.get(), 0u);
    EXPECT_TRUE(live_heap_blocks().empty());
    // A scripted model has to be refused before its script gets to run.
    EXPECT_TRUE(recorder_.calls_of(GameFn::run_draw_script).empty());
  }
}

TEST_F(ModelValidation, PartsOf5000PointsAreAccepted) {
  ModelData data = three_part_model();
  // The negative count at the limit comes with all 60000 bytes of its points, so the array fits
  // the image and the count alone is put to the test.
  data.parts[2].point_count = -5000;
  data.parts[2].points = Bytes(12 * 5000, 0x44);
  add_member("SHIP.3D", build_model(data).file);
  EXPECT_NE(load_model("SHIP.3D"), 0u);
}

}  // namespace
