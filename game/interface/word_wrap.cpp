#include "game/interface/word_wrap.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/character_classes.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kLineEntryBytes = 4;
constexpr std::uint8_t kWrapTextEnd = 0;
constexpr std::uint8_t kWrapCarriageReturn = 13;
constexpr std::uint8_t kWrapLineFeed = 10;

bool ends_line(std::uint8_t c) { return c == kWrapTextEnd || c == kWrapCarriageReturn || c == kWrapLineFeed; }

bool is_white_space(std::uint8_t c) { return c != kWrapTextEnd && white_space_in_class_table(c); }

std::uint32_t skip_white_space(std::uint32_t at) {
  while (is_white_space(rd8(at))) ++at;
  return at;
}

std::int32_t width_of_first(std::uint32_t text, std::int32_t characters) {
  return static_cast<std::int32_t>(
      game_call<GameFn::measure_text>(text, static_cast<std::uint32_t>(characters)));
}

// The array as it grows: its pointer and capacity live on the guest stack,
// where grow_array finds them.
class LineArray {
 public:
  LineArray() : locals_(8) {
    wr32(array_pointer(), 0);
    wr32(capacity(), 0);
  }

  std::int32_t count() const { return count_; }

  // Room for `needed` entries and more.
  void reserve(std::int32_t needed) {
    game_call<GameFn::grow_array>(array_pointer(), capacity(), needed, kLineEntryBytes,
                                  kNoAllocationKind);
  }

  // Appends a line of `length` characters from `text` in a block of its own.
  void append(std::uint32_t text, std::int32_t length) {
    const auto bytes = static_cast<std::uint32_t>(length) + 1;
    const std::uint32_t line =
        game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
    if (line == 0) fail_out_of_memory(GameFn::wrap_text_lines, bytes);
    game_call<GameFn::memcpy>(line, text, static_cast<std::uint32_t>(length));
    wr8(line + static_cast<std::uint32_t>(length), kWrapTextEnd);
    wr32(entry(count_), line);
    ++count_;
  }

  // Ends the array with its 0 entry and hands it over.
  std::uint32_t finish() {
    reserve(count_ + 1);
    wr32(entry(count_), 0);
    return rd32(array_pointer());
  }

 private:
  std::uint32_t array_pointer() const { return locals_.address(); }
  std::uint32_t capacity() const { return locals_.address() + 4; }
  std::uint32_t entry(std::int32_t index) const {
    return rd32(array_pointer()) + static_cast<std::uint32_t>(kLineEntryBytes * index);
  }

  GuestFrame locals_;
  std::int32_t count_ = 0;
};

// The length of a line that the width ends after `fitting` characters from
// `line` (whose first character is no white space): up to the last white
// space among the fitting characters but the last one, else two characters
// fewer than fit; never less than one character.
std::int32_t width_break(std::uint32_t line, std::int32_t fitting) {
  const std::int32_t last = fitting - 1;
  std::int32_t length = last;
  while (length > 0 && !is_white_space(rd8(line + static_cast<std::uint32_t>(length)))) --length;
  if (length <= 0) length = last - 1;
  return std::max(length, 1);
}

}  // namespace

std::uint32_t wrap_text_lines(std::uint32_t text, std::uint32_t /*unused*/, std::uint32_t width) {
  if (text == 0) return 0;
  const std::int32_t limit = static_cast<std::int16_t>(width);
  LineArray lines;
  lines.reserve(lines.count() + 2);

  std::uint32_t at = skip_white_space(text);
  if (rd8(at) == kWrapTextEnd) lines.append(at, 0);
  while (rd8(at) != kWrapTextEnd) {
    // Characters are taken while the line stays narrower than the width,
    // up to the end of the text or a line break.
    std::int32_t length = 1;
    std::uint32_t stop = at;
    bool width_reached = false;
    for (;;) {
      if (width_of_first(at, length) >= limit) {
        width_reached = true;
        break;
      }
      ++length;
      ++stop;
      if (ends_line(rd8(stop))) break;
    }
    --length;
    if (width_reached) length = width_break(at, length);

    lines.reserve(lines.count() + 1);
    lines.append(at, length);
    at += static_cast<std::uint32_t>(length);
    if (!width_reached && rd8(stop) != kWrapTextEnd) {
      lines.reserve(lines.count() + 1);
      lines.append(at, 0);
    }
    at = skip_white_space(at);
  }
  return lines.finish();
}

void free_text_lines(std::uint32_t lines) {
  if (lines == 0) return;
  for (std::uint32_t entry = lines; rd32(entry) != 0; entry += kLineEntryBytes)
    game_call<GameFn::mem_free>(rd32(entry), kNoSourceFile, kNoSourceLine);
  game_call<GameFn::mem_free>(lines, kNoSourceFile, kNoSourceLine);
}
