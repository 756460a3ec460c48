/*
 * Builds the surroundings in which sprite and picture tests run: the texts and tables the picture
 * code reads from guest memory, files served from host memory, and drawing routines replaced by
 * recorded fakes. The base scene is set up first and torn down last, and the heap and resource
 * checks come before the fakes are removed. The helpers either run the game's own loader over
 * given bytes or write the records by hand, so a test can choose how much real loading it needs.
 */
#include "tests/game/space/sprites/space_sprite_test.h"

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/picture_stream.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The texts of the space picture code: open modes and the extensions.
struct PokedText {
  std::uint32_t address;
  const char* text;
};
// "rb" is listed twice because two separate guest addresses hold it; poking one does not fill the
// other.
constexpr PokedText kSpacePictureTexts[] = {
    {0x4FBFAC, "rb"}, {0x4FBFAF, "gif"}, {0x4FBFB3, "lbm"}, {0x4FBFB7, "pcx"}, {0x4F967B, "rb"},
};

}  // namespace

void SpaceSpriteTest::SetUp() {
  SpaceTest::SetUp();
  g_shell_fakes.guarded = true;
  g_memory_resources = {};
  fakes_.install(memory_resource_bindings());
  poke_picture_library_data();
  for (const PokedText& text : kSpacePictureTexts) poke_text(text.address, text.text);
  // A test reads the arguments of these routines from the recorded calls, so none of them has to
  // draw or unpack anything.
  for (const GameFn drawing : {GameFn::draw_packed_picture, GameFn::draw_picture,
                               GameFn::mark_rect_dirty, GameFn::decode_packed_picture})
    fake_neighbour(drawing);
}

// The checks read the state of the fakes, so they come before anything is cleared.
void SpaceSpriteTest::TearDown() {
  EXPECT_TRUE(overrun_heap_blocks().empty()) << "a write past a heap block";
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty()) << "a release of no block";
  EXPECT_FALSE(read_past_a_resource());
  fakes_.clear();
  SpaceTest::TearDown();
}

SpaceSpriteFile SpaceSpriteTest::load(const Bytes& file, std::string_view name) {
  g_resource_blobs.blobs[std::string(name)] = file;
  return SpaceSpriteFile(game_call<GameFn::space_load_sprite_file>(guest_text(name)));
}

SpaceSpriteFile SpaceSpriteTest::made_file(std::int32_t count, std::int32_t width,
                                           std::int32_t height, bool compressed) {
  const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
  file.tag().set(0x53505254);
  file.period().set(SpaceSpriteFile::kLoadedPeriod);
  file.frame_count().set(count);
  file.width().set(width);
  file.height().set(height);
  // Frame i gets the address 0x500000 + 0x1000 * i, so frame 3 is 0x503000. No pixels are written
  // there: the addresses only need to differ, so that a test can tell which frame a picture shows.
  for (std::int32_t i = 0; i < count; ++i)
    file.frame(static_cast<std::uint32_t>(i))
        .set(0x00500000 + 0x1000 * static_cast<std::uint32_t>(i));
  file.compressed().set(compressed ? 1 : 0);
  return file;
}

Model SpaceSpriteTest::give_model(const Object3D& object, const std::vector<SlotPlan>& slots) {
  const Model model(allocate(Model::kBytes));
  // One entry more than the slots; the loop below leaves it alone, and as the entry without a
  // picture it ends a search by name.
  model.texture_entries().set(
      allocate(TextureEntry::kBytes * static_cast<std::uint32_t>(slots.size() + 1)));
  for (std::uint32_t i = 0; i < slots.size(); ++i) {
    slot(model, i).picture().set(slots[i].picture);
    poke_text(slot(model, i).picture_name(), slots[i].name);
  }
  // Room for two list entries, of which only the first is filled in, with the model and its
  // distance limit.
  const ModelListEntry list(allocate(2 * ModelListEntry::kBytes));
  list.distance_limit().set(256000);
  list.model().set(model.address());
  object.lod_table().set(list.address());
  return model;
}

TextureEntry SpaceSpriteTest::slot(const Model& model, std::uint32_t index) {
  return TextureEntry(model.texture_entries().get() + TextureEntry::kBytes * index);
}

std::uint32_t SpaceSpriteTest::some_picture() { return allocate(Picture::kBytes); }

void SpaceSpriteTest::add_file(const std::string& name, const Bytes& bytes) {
  g_memory_resources.members[name] = bytes;
}

// The slot is read as an unsigned word, so the cast is needed to compare it with -1.
bool SpaceSpriteTest::stream_closed() {
  return static_cast<std::int32_t>(rd32(kPictureStreamSlot)) == -1;
}
