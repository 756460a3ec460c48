/*
 * Loads the text resource named by two numbers, walks its entries from front to back and draws
 * those with the wanted number. Positions are guest addresses, and a search or a drawing hands
 * back the address of the '@' it stopped at, or 0 to end the walk. Numbers and lines pass through
 * guest frames because the game functions take guest addresses.
 */
#include "game/scripts/location_text_boxes.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/guest_format.h"
#include "game/shell/own_debug_line.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kTextBoxEndOfFile = 0x1A;
constexpr std::uint8_t kTextBoxComment = '#';
constexpr std::uint8_t kTextBoxTextMark = '@';
// The characters of an entry's head that its numbers are read from.
constexpr std::uint32_t kTextBoxHeadBytes = 128;

// `end` is exclusive: it is the address just past the last byte.
struct TextBoxResource {
  std::uint32_t start, end;

  // The first `character` from `from` on, or 0 before the end.
  std::uint32_t find(std::uint32_t from, std::uint8_t character) const {
    for (std::uint32_t at = from; at < end; ++at)
      if (rd8(at) == character) return at;
    return 0;
  }
};

struct TextBox {
  std::int32_t number = -1, x = 0, y = 0, width = 0, height = 0, font = 0;
};

// The six numbers of the entry at `at`, read from its head up to its '@'.
TextBox read_box(std::uint32_t at, std::uint32_t text_mark) {
  GuestFrame frame(kTextBoxHeadBytes + 6 * 4);
  const std::uint32_t head = frame.address();
  const std::uint32_t numbers = frame.address() + kTextBoxHeadBytes;
  std::uint32_t length = 0;
  // At most 127 characters are copied, which leaves room for the closing 0; a longer head is cut.
  for (; at + length < text_mark && length < kTextBoxHeadBytes - 1; ++length)
    wr8(head + length, rd8(at + length));
  wr8(head + length, 0);
  TextBox box;
  const std::array<std::int32_t*, 6> fields{&box.number, &box.x,      &box.y,
                                            &box.width,  &box.height, &box.font};
  // The defaults go in first, so a number that the scan does not fill keeps its default: -1 for
  // the box number, 0 for the others.
  for (std::uint32_t i = 0; i < fields.size(); ++i)
    wr32(numbers + 4 * i, static_cast<std::uint32_t>(*fields[i]));
  game_call<GameFn::sscanf>(head, kTextBoxNumbersFormat, numbers, numbers + 4, numbers + 8,
                            numbers + 12, numbers + 16, numbers + 20);
  for (std::uint32_t i = 0; i < fields.size(); ++i) *fields[i] = rds32(numbers + 4 * i);
  return box;
}

// Draws the box and the lines from `text` to its closing '@'. The address of
// that '@', or 0 when the resource ends first.
std::uint32_t draw_box(const TextBoxResource& file, const TextBox& box, std::uint32_t text) {
  game_call<GameFn::select_font>(box.font);
  const std::int32_t right = box.x + box.width;
  const std::int32_t bottom = box.y + box.height;
  game_call<GameFn::fill_screen_rect>(box.x, box.y, right, bottom, kTextBoxFill);
  game_call<GameFn::mark_rect_dirty>(box.x, box.y, right, bottom);
  GuestFrame line(kTextBoxLineBytes);
  std::int32_t y = box.y;
  std::uint32_t at = text;
  while (at < file.end && rd8(at) != kTextBoxTextMark) {
    std::uint32_t length = 0;
    // Characters past the 131st are dropped but still stepped over, so the next line starts in the
    // right place.
    for (; at < file.end && rd8(at) != '\r' && rd8(at) != kTextBoxTextMark; ++at)
      if (length < kTextBoxLineBytes - 1) wr8(line.address() + length++, rd8(at));
    // A line cut off by the end of the resource is not drawn, though the lines before it already
    // are.
    if (at == file.end) return 0;
    wr8(line.address() + length, 0);
    game_call<GameFn::draw_text>(box.x, y, line.address());
    y += kTextBoxLineStep;
    // A lone '\r' ends a line as "\r\n" does. For "a\r\nb@" in a box at y 100, "a" is drawn at 100
    // and "b" at 116.
    if (rd8(at) == '\r' && ++at < file.end && rd8(at) == '\n') ++at;
  }
  return at < file.end ? at : 0;
}

void draw_boxes(const TextBoxResource& file, std::int32_t wanted) {
  std::uint32_t at = file.start;
  while (at < file.end) {
    while (at < file.end && (rd8(at) == '\r' || rd8(at) == '\n')) ++at;
    if (at == file.end || rd8(at) == kTextBoxEndOfFile) return;
    if (rd8(at) == kTextBoxComment) {
      // The walk resumes on the '\n' itself, which the skip at the top of the loop then passes.
      if ((at = file.find(at, '\n')) == 0) return;
      continue;
    }
    const std::uint32_t text_mark = file.find(at, kTextBoxTextMark);
    if (text_mark == 0) return;
    const TextBox box = read_box(at, text_mark);
    // The walk goes on after a match, so entries that share a number are all drawn.
    const std::uint32_t closing = box.number == wanted ? draw_box(file, box, text_mark + 1)
                                                       : file.find(text_mark + 1, kTextBoxTextMark);
    if (closing == 0) return;
    at = closing + 1;
  }
}

}  // namespace

void draw_location_text_box(std::int32_t location, std::int32_t second_number, std::int32_t box) {
  GuestFrame frame(kTextBoxNameBytes + 4);
  const std::uint32_t name = frame.address();
  const std::uint32_t size = frame.address() + kTextBoxNameBytes;
  format_guest_words_into(name, kTextBoxNameBytes, kTextBoxFileNameFormat, location, second_number);
  // With a size left at 0, the end equals the start and nothing is drawn.
  wr32(size, 0);
  const std::uint32_t resource = game_call<GameFn::load_resource>(name, size);
  if (resource == 0) {
    debug_line_of_own_format("No text boxes %s\n", name);
    return;
  }
  draw_boxes({resource, resource + rd32(size)}, box);
  game_call<GameFn::release_resource>(resource);
}
