// The interface's text resources: a numbered-text resource read into its
// table, and a font drawing, measuring and wrapping each of its texts.
// Nothing may be read behind the text resource, every entry's text must lie
// in the table's block, the frame's drawing must stay inside the frame,
// wrapped lines must be the text's own characters in order, and no heap
// block may be written past.
// Input: the font's size (16 bits) and bytes, the pen x and y and the wrap
// width (16 bits each, signed), the style and font number (16 bits, as
// `select_font` takes them), then the text resource.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/interface/numbered_texts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kFrame = VideoFixture::kFrame;
constexpr std::uint32_t kFrameBytes = VideoFixture::kWidth * VideoFixture::kHeight;
constexpr std::uint32_t kGuardBytes = 0x1000;
constexpr std::uint8_t kGuard = 0x5A;

void poke_game_data() {
  poke_text(0x4F0E98, "F%d");
  poke_text(0x4F10CF, "NONE.BND");
  poke_text(0x4F10DA, "TEXT.TXT");
  poke_text(0x4F10E3, "%d %[^\n]");
  poke_text(0x4F1106, "no room");
  poke_text(0x4F1116, "%d %[^\n]");
  poke_text(0x4F1189, "?");
  poke_white_space_classes();
}

// The frame with guard bytes before it and after its 640 x 480 bytes.
void prepare_frame() {
  VideoFixture::describe_frame();
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) {
    wr8(kFrame - kGuardBytes + i, kGuard);
    wr8(kFrame + kFrameBytes + i, kGuard);
  }
}

void check_frame_guards() {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) {
    if (rd8(kFrame - kGuardBytes + i) != kGuard) fail("a write before the frame", i);
    if (rd8(kFrame + kFrameBytes + i) != kGuard) fail("a write after the frame", i);
  }
}

void check_table(std::uint32_t lines) {
  const std::uint32_t table = NumberedTexts::table.get();
  const auto count = static_cast<std::uint32_t>(NumberedTexts::count.get());
  if (count > lines) fail("more entries than lines", count);
  std::uint32_t block_size = 0;
  for (const HeapBlock& block : g_shell_fakes.blocks)
    if (block.address == table) block_size = block.size;
  const std::uint32_t texts = table + count * NumberedTexts::kEntryBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t text = rd32(table + i * NumberedTexts::kEntryBytes + 4);
    const std::uint32_t length = guest_text_length(text, NumberedTexts::kLongestText + 1);
    if (text < texts || text + length >= table + block_size) fail("a text outside the table", text);
  }
}

void check_wrapped(const std::string& text, std::uint32_t lines) {
  std::size_t position = 0;
  for (std::uint32_t entry = lines; rd32(entry) != 0; entry += 4) {
    const std::string line = read_guest_text(rd32(entry));
    const std::size_t found = text.find(line, position);
    if (found == std::string::npos) fail("a line that is not the text's", entry);
    position = found + line.size();
  }
}

}  // namespace

FUZZ_TARGET(text_resources_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  poke_game_data();
  prepare_frame();

  FuzzInput input(data, size);
  const std::span<const std::uint8_t> font = input.take_bytes(input.take_u16());
  const auto x = static_cast<std::int16_t>(input.take_u16());
  const auto y = static_cast<std::int16_t>(input.take_u16());
  const std::uint16_t width = input.take_u16();
  const std::uint16_t font_choice = input.take_u16();
  const std::span<const std::uint8_t> texts = input.rest();
  serve_resource("TEXT.TXT", texts);
  serve_resource("F0", font);

  game_call<GameFn::load_text_table>();
  check_nothing_read_behind_resources();
  const auto lines = static_cast<std::uint32_t>(std::count(texts.begin(), texts.end(), '\n')) + 1;
  check_table(lines);

  game_call<GameFn::load_fonts>();
  game_call<GameFn::select_font>(std::uint32_t{font_choice});
  game_call<GameFn::set_text_colours>(15u, 1u);
  for (std::int32_t i = 0; i < NumberedTexts::count.get(); ++i) {
    const std::uint32_t text =
        rd32(NumberedTexts::table.get() + 8 * static_cast<std::uint32_t>(i) + 4);
    game_call<GameFn::draw_text>(std::int32_t{x}, std::int32_t{y} + 3 * i, text);
    game_call<GameFn::measure_text>(text, 500u);
    const std::uint32_t wrapped =
        game_call<GameFn::wrap_text_lines>(text, 0u, std::uint32_t{width});
    check_wrapped(read_guest_text(text), wrapped);
    game_call<GameFn::free_text_lines>(wrapped);
    game_call<GameFn::truncate_text_to_width>(text, std::int32_t{static_cast<std::int16_t>(width)});
  }
  check_frame_guards();
  game_call<GameFn::free_text_table>();
  game_call<GameFn::free_fonts>();
  if (!overrun_heap_blocks().empty())
    fail("a write past a heap block", overrun_heap_blocks()[0].address);
  return 0;
}
