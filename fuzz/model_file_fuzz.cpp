// The model library's loaders as the space scenes run them: a 3D model file
// read with `model_load` and, when the input asks for it, a texture table
// file attached to the model with `model_load_textured`; both are resource
// members read through the picture stream into blocks of a heap that keeps
// guard bytes around each block. A damaged file may end the game with the
// library's load report. The target stops on a write past a block, on a
// release of something not allocated, on a report that leaves a block
// allocated or the stream open, on a loaded model that points outside its
// block (its parts, flags, drawing script and every array of a part by its
// counts) or whose drawn faces name points or materials that are not there,
// and on a model whose release leaves a block allocated.
// Input: flags (bit 0: attach the table), the model file's length (u16),
// the model file, the texture table file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/picture_stream.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "model loader fault: %s\n", what.c_str());
  std::abort();
}

void do_nothing() {}
std::uint32_t no_key() { return 0; }
void leave_program(std::uint32_t code) { throw GuestProgramExit{static_cast<std::uint8_t>(code)}; }
void run_no_script(std::uint32_t, std::uint32_t) {}

void install_fakes() {
  static GameFunctionFakes fakes;
  [[maybe_unused]] static const bool installed = [] {
    fakes.install(memory_resource_bindings());
    fakes.install(shell_heap_fake_bindings());
    // The 3D engine, the key wait and the machine's shutdown routines of
    // the library's fatal exit.
    for (const GameFn neighbour :
         {GameFn::reset_lights, GameFn::clear_draw_script_bindings, GameFn::mouse_call,
          GameFn::video_shutdown, GameFn::remove_timer})
      fakes.install(neighbour, &game_function<&do_nothing>);
    fakes.install(GameFn::picture_wait_key, &game_function<&no_key>);
    fakes.install(GameFn::run_draw_script, &game_function<&run_no_script>);
    fakes.install(GameFn::exit, &game_function<&leave_program>);
    return true;
  }();
}

const HeapBlock* live_block(std::uint32_t address) {
  for (const HeapBlock& block : g_shell_fakes.blocks)
    if (block.address == address && !block.freed) return &block;
  return nullptr;
}

// The bytes [address, address + bytes) of the model's block.
class ModelBlock {
 public:
  explicit ModelBlock(const HeapBlock& block)
      : start_(block.address), end_(block.address + std::uint64_t{block.size}) {}

  void expect_holds(std::uint64_t address, std::uint64_t bytes, const char* what) const {
    if (address < start_ || address > end_ || bytes > end_ - address)
      fail(std::string(what) + " outside the model's block");
  }

 private:
  std::uint64_t start_, end_;
};

std::uint64_t magnitude(std::int32_t value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::int64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

// Every array as the 3D engine reads it by the part's counts; the faces of
// a drawn part: their corners, and their materials when a table is there.
void check_part(const ModelBlock& block, const ModelPart& part, std::int64_t materials) {
  const std::uint64_t points = magnitude(part.point_count().get());
  const std::uint64_t faces = magnitude(part.face_count().get());
  const std::int32_t kind = part.kind().get();
  const bool drawn = ModelPart::is_drawn_kind(kind);
  if (points > ObjectWorkArea::kPartCapacity || faces > ObjectWorkArea::kPartCapacity)
    fail("a part larger than the 3D engine's room");
  block.expect_holds(part.points().get(), 12 * points, "points");
  const struct {
    std::uint32_t address;
    std::uint64_t bytes;
    const char* name;
  } arrays[] = {{part.texture_coordinates().get(), 8 * points, "texture coordinates"},
                {part.point_values().get(), 2 * points, "point values"},
                {part.kind4_argument().get(), 1, "kind-4 argument"},
                {part.faces().get(), drawn ? PolygonFace::bytes(kind + 1) * faces : 1, "faces"},
                {part.vertex_normals().get(), 12 * points, "vertex normals"},
                {part.face_normals().get(), 12 * faces, "face normals"},
                {part.face_planes().get(), 4 * faces, "face planes"}};
  for (const auto& array : arrays)
    if (array.address != 0) block.expect_holds(array.address, array.bytes, array.name);
  if (!drawn || faces == 0) return;
  if (part.faces().get() == 0) fail("a drawn part's faces missing");
  for (std::uint32_t f = 0; f < faces; ++f) {
    const PolygonFace face(part.faces().get() + f * PolygonFace::bytes(kind + 1));
    for (std::int32_t corner = 0; corner <= kind; ++corner) {
      const std::int16_t point = face.corner(static_cast<std::uint32_t>(corner)).get();
      if (point < 0 || static_cast<std::uint64_t>(point) >= points) fail("a face names no point");
    }
    if (materials >= 0 &&
        (face.material_word().get() & PolygonFace::kMaterialIndexMask) >= materials)
      fail("a face names no material");
  }
}

// `materials`: the entries of the attached table, -1 for none.
void check_model(std::uint32_t address, std::int64_t materials) {
  const HeapBlock* heap_block = live_block(address);
  if (heap_block == nullptr) fail("the model is no live block");
  const ModelBlock block(*heap_block);
  const Model model(address);
  if (model.palette().get() != 0 && live_block(model.palette().get()) == nullptr)
    fail("a palette that is no live block");
  const std::uint64_t parts = magnitude(model.part_count().get());
  block.expect_holds(model.parts().get(), 44 * parts, "the parts");
  std::uint32_t flags = model.part_flags_or_script().get();
  if (model.part_count().get() < 0) {
    const DrawScript script(flags);
    block.expect_holds(script.address(), DrawScript::kBytes, "the drawing script");
    for (const std::uint32_t code :
         {script.variables().get(), script.load_code().get(), script.draw_code().get()})
      block.expect_holds(code, 1, "the drawing script's variables or code");
    flags = script.part_flags().get();
    for (std::uint32_t i = 0; i < parts; ++i)
      if (rd8(flags + i) != 0) fail("a scripted model's part flags not cleared");
  }
  block.expect_holds(flags, parts, "the part flags");
  for (std::uint32_t i = 0; i < parts; ++i)
    check_part(block, ModelPart(model.parts().get() + i * ModelPart::kBytes), materials);
}

void check_heap() {
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  if (!g_shell_fakes.bad_frees.empty()) fail("a release of a block not allocated");
}

void load(bool attach_table) {
  const std::uint32_t model = game_call<GameFn::model_load>(guest_text_copy("M.3D"));
  check_heap();
  check_model(model, -1);
  if (attach_table) {
    game_call<GameFn::model_load_textured>(model, guest_text_copy("T.TEX"));
    check_heap();
    const TextureTable table(CacheLists::texture_tables.get());
    if (Model(model).texture_entries().get() != table.entries().get())
      fail("the table is not attached");
    check_model(model, table.count().get());
  }
  game_call<GameFn::model_release>(model);
  check_heap();
  if (!live_heap_blocks().empty()) fail("the released model left a block allocated");
}

}  // namespace

FUZZ_TARGET(model_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> flags = input.take_bytes(1);
  const bool attach_table = !flags.empty() && (flags[0] & 1) != 0;
  const std::span<const std::uint8_t> model = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> table = input.rest();

  reset_game_machine();
  install_fakes();
  g_memory_resources = {};
  g_memory_resources.members["M.3D"] = Bytes(model.begin(), model.end());
  g_memory_resources.members["T.TEX"] = Bytes(table.begin(), table.end());
  reset_shell_heap_fakes(true);
  poke_picture_library_data();
  for (const auto head : {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks,
                          CacheLists::models, CacheLists::spare})
    head.set(0);

  const std::uint32_t esp = g_cpu.esp;
  try {
    load(attach_table);
  } catch (const GuestProgramExit&) {
    // The load report ended the game: nothing may be left.
    g_cpu.esp = esp;
    check_heap();
    if (rds32(kPictureStreamSlot) != -1) fail("the report left the stream open");
    if (!live_heap_blocks().empty()) fail("the report left a block allocated");
  }
  return 0;
}
