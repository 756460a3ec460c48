// A record's title and body cut into lines of at most width / 8 characters,
// each its own allocated text, for the location module's text-list window.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPixelsPerCharacter = 8;
// A line is copied into a 256-byte buffer with its NUL.
constexpr std::int32_t kLongestLine = 255;
// The array's lines with its closing null pointer.
constexpr std::size_t kMostLines = 320;

class LineCutter {
 public:
  explicit LineCutter(std::int32_t width)
      : limit_(std::min(width / kPixelsPerCharacter, kLongestLine)) {}

  void cut_title(std::uint32_t text) {
    if (text == 0) return;
    start(text);
    while (remaining_ != 0 && has_room()) {
      while (rd8(cursor_) == kLibrarySpace || rd8(cursor_) == kLibraryLineBreak) advance(1);
      store(measure());
    }
  }

  // A carriage return at the cursor is a line of its own, two when a second
  // follows it; a carriage return behind skipped spaces starts a line.
  void cut_body(std::uint32_t text) {
    if (text == 0) return;
    start(text);
    while (remaining_ != 0 && has_room()) {
      if (rd8(cursor_) == kLibraryLineBreak) {
        store(rd8(cursor_ + 1) == kLibraryLineBreak ? 2 : 1);
        continue;
      }
      while (rd8(cursor_) == kLibrarySpace) advance(1);
      store(measure());
    }
  }

  // The pointers with a null pointer after them in a new array.
  std::uint32_t array() {
    lines_.push_back(0);
    const auto bytes = static_cast<std::uint32_t>(4 * lines_.size());
    const std::uint32_t array = game_call<GameFn::mem_alloc_3>(bytes, kNoSourceFile, kNoSourceLine);
    if (array == 0) fail_out_of_memory(GameFn::library_text_lines_build, bytes);
    for (std::size_t i = 0; i < lines_.size(); ++i)
      wr32(array + 4 * static_cast<std::uint32_t>(i), lines_[i]);
    return array;
  }

 private:
  bool has_room() const { return lines_.size() < kMostLines - 1; }

  void start(std::uint32_t text) {
    cursor_ = text;
    remaining_ = game_call<GameFn::strlen>(text);
  }

  void advance(std::uint32_t count) {
    cursor_ += count;
    remaining_ -= count;
  }

  // The first character is always taken; the line stops before a carriage
  // return or the end, or at the limit. A line cut at the limit inside a
  // word ends before its last space after the first character, if any.
  std::uint32_t measure() const {
    if (rd8(cursor_) == 0) return 0;
    std::int32_t count = 1;
    while (rd8(cursor_ + count) != kLibraryLineBreak && count < limit_ && rd8(cursor_ + count) != 0)
      ++count;
    const std::uint8_t next = rd8(cursor_ + count);
    if (count == limit_ && next != kLibrarySpace && next != 0) {
      std::int32_t space = count - 1;
      while (space > 0 && rd8(cursor_ + space) != kLibrarySpace) --space;
      if (space > 0) count = space;
    }
    return static_cast<std::uint32_t>(count);
  }

  void store(std::uint32_t count) {
    const GuestFrame buffer(kLongestLine + 1);
    game_call<GameFn::strncpy>(buffer.address(), cursor_, count);
    wr8(buffer.address() + count, 0);
    const std::uint32_t line = game_call<GameFn::string_duplicate>(buffer.address());
    if (line == 0) fail_out_of_memory(GameFn::library_text_lines_build, count + 1);
    lines_.push_back(line);
    advance(count);
  }

  std::int32_t limit_;
  std::uint32_t cursor_ = 0;
  std::uint32_t remaining_ = 0;
  std::vector<std::uint32_t> lines_;
};

}  // namespace

std::uint32_t library_text_lines_build(std::uint32_t, std::uint32_t address, std::int32_t width) {
  const LibraryRecord record(address);
  LineCutter cutter(width);
  cutter.cut_title(record.title().get());
  cutter.cut_body(record.body().get());
  return cutter.array();
}
