// The right-hand page of the library screen: a record's title lines centred
// at the top, its picture under them, and its body, which scrolls line by
// line. The lines point into the record's own texts.
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMostMeasured = 1000;
constexpr std::uint32_t kPageFont = 2;
constexpr std::int32_t kLineCharacters = 53;
// A line is copied into a 256-byte buffer with its NUL.
constexpr std::uint32_t kPageLineBufferBytes = 256;

// The page's geometry in frame pixels.
constexpr std::int32_t kAreaLeft = 196, kAreaTop = 55, kAreaRight = 639, kAreaBottom = 356;
constexpr std::uint8_t kPageColour = 128;
constexpr std::int32_t kFirstLineY = 62, kLinePitch = 17, kLastRowY = 342;
constexpr std::int16_t kTitleCentre = 415;
constexpr std::int32_t kBodyLeft = 200;
constexpr std::int32_t kPagePictureGap = 10;
constexpr std::int32_t kLinesPerPage = 16;
constexpr std::int32_t kDirtyLeft = 192, kDirtyRight = 640, kDirtyBottom = 358;

// The page's lines laid into the state's line table.
class PageLayout {
 public:
  explicit PageLayout(const LibraryState& state) : state_(state) {}

  void lay_title(std::uint32_t text) {
    if (text == 0) return;
    start(text);
    while (remaining_ != 0 && state_.title_line_count().get() < LibraryLine::kTableCapacity) {
      while (rd8(cursor_) == kLibrarySpace || rd8(cursor_) == kLibraryLineBreak) advance(1);
      store(state_.title_line_count().get(), measure());
      state_.title_line_count().set(static_cast<std::int16_t>(state_.title_line_count().get() + 1));
    }
  }

  // A carriage return at the cursor is a break line of its own (two
  // characters when a second follows it).
  void lay_body(std::uint32_t text) {
    if (text == 0) return;
    start(text);
    while (remaining_ != 0 && lines() < LibraryLine::kTableCapacity) {
      std::uint32_t length;
      if (rd8(cursor_) == kLibraryLineBreak) {
        length = rd8(cursor_ + 1) == kLibraryLineBreak ? 2 : 1;
      } else {
        while (rd8(cursor_) == kLibrarySpace) advance(1);
        length = measure();
      }
      store(lines(), length);
      state_.body_line_count().set(static_cast<std::int16_t>(state_.body_line_count().get() + 1));
    }
  }

 private:
  std::int32_t lines() const {
    return state_.title_line_count().get() + state_.body_line_count().get();
  }

  void start(std::uint32_t text) {
    cursor_ = text;
    remaining_ = game_call<GameFn::strlen>(text);
  }

  void advance(std::uint32_t count) {
    cursor_ += count;
    remaining_ -= count;
  }

  // The characters before the first carriage return or the end, at most 53;
  // a line of 53 that a word goes on past ends before its last space after
  // the first character, if it has one.
  std::uint32_t measure() const {
    std::int32_t length = 0;
    while (length < kLineCharacters && rd8(cursor_ + length) != kLibraryLineBreak &&
           rd8(cursor_ + length) != 0)
      ++length;
    const std::uint8_t next = rd8(cursor_ + length);
    if (length == kLineCharacters && next != kLibrarySpace && next != 0) {
      std::int32_t space = length - 1;
      while (space > 0 && rd8(cursor_ + space) != kLibrarySpace) --space;
      if (space > 0) length = space;
    }
    return static_cast<std::uint32_t>(length);
  }

  void store(std::int32_t entry, std::uint32_t length) {
    const LibraryLine line(state_.line_table().get() +
                           LibraryLine::kBytes * static_cast<std::uint32_t>(entry));
    line.length().set(static_cast<std::uint16_t>(length));
    line.text().set(cursor_);
    advance(length);
  }

  const LibraryState& state_;
  std::uint32_t cursor_ = 0;
  std::uint32_t remaining_ = 0;
};

// Line table entry `entry` as a NUL-terminated text in `buffer`.
std::uint32_t line_text(const LibraryState& state, std::int32_t entry, std::uint32_t buffer) {
  const LibraryLine line(state.line_table().get() +
                         LibraryLine::kBytes * static_cast<std::uint32_t>(entry));
  const std::uint32_t length = line.length().get();
  game_call<GameFn::strncpy>(buffer, line.text().get(), length);
  wr8(buffer + length, 0);
  return buffer;
}

// Draws the picture under the title and answers the y after it and the
// gap below it.
std::int32_t draw_page_picture(const LibraryState& state, std::uint32_t picture, std::int32_t y) {
  const std::int16_t width = rds16(picture), height = rds16(picture + 2);
  y += kPagePictureGap;
  const std::int32_t x = kTitleCentre - width / 2;
  game_call<GameFn::draw_picture>(x, y, picture);
  game_call<GameFn::mark_rect_dirty>(x, y, x + width, y + height);
  state.body_lines_per_page().set(kLinesPerPage - (height + 8) / kLinePitch);
  return y + height + kPagePictureGap;
}

}  // namespace

void draw_text_centred(std::int16_t x, std::int16_t y, std::uint32_t text) {
  const auto width =
      static_cast<std::int16_t>(game_call<GameFn::measure_text>(text, kMostMeasured));
  game_call<GameFn::draw_text>(std::int32_t{x} - width / 2, std::int32_t{y}, text);
}

void library_page_wrap_text(std::uint32_t address, std::uint32_t record_address) {
  const LibraryState state(address);
  const LibraryRecord record(record_address);
  state.page_scroll().set(0);
  state.body_line_count().set(0);
  state.title_line_count().set(0);
  PageLayout layout(state);
  layout.lay_title(record.title().get());
  layout.lay_body(record.body().get());
}

void library_page_draw(std::uint32_t address, std::uint32_t record_address) {
  const LibraryState state(address);
  const LibraryRecord record(record_address);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kPageFont);
  if (record_address != state.page_record().get()) {
    state.page_record().set(record_address);
    game_call<GameFn::library_page_wrap_text>(address, record_address);
  }
  game_call<GameFn::fill_screen_rect>(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom,
                                      std::uint32_t{kPageColour});
  game_call<GameFn::mark_rect_dirty>(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
  const GuestFrame buffer(kPageLineBufferBytes);
  std::int32_t y = kFirstLineY;
  for (std::int32_t i = 0; i < state.title_line_count().get() && y < kLastRowY;
       ++i, y += kLinePitch)
    game_call<GameFn::draw_text_centred>(std::int32_t{kTitleCentre}, y,
                                         line_text(state, i, buffer.address()));
  if ((record.flags().get() & LibraryRecord::kHasPicture) != 0) {
    y = draw_page_picture(state, record.attachment().get(), y);
  } else {
    state.body_lines_per_page().set(kLinesPerPage);
    y += kLinePitch;
  }
  const std::int32_t titles = state.title_line_count().get();
  for (std::int32_t i = state.page_scroll().get();
       i < state.body_line_count().get() && y < kLastRowY; ++i, y += kLinePitch)
    game_call<GameFn::draw_text>(kBodyLeft, y, line_text(state, titles + i, buffer.address()));
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::mark_rect_dirty>(kDirtyLeft, kAreaTop, kDirtyRight, kDirtyBottom);
}
