/*
 * Builds the world the text-list window runs in and gives tests the means to steer and inspect it.
 * `SetUp` puts recording fakes over the sprite, bundle, sound, library and conversation calls; the
 * two drawing fakes note their arguments and then really draw. Tests plan entries in `library_`,
 * mark them read in guest memory and open the window with `open`, whose callback runs in place of
 * the dialog loop. What the window showed is then read back from the recorded draws, so a draw has
 * to come before `area_lines` or `numbers`.
 */
#include "tests/game/locations/text_list_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "game/locations/text_list_window.h"
#include "game/resources/resource_bundles.h"
#include "game/screen/picture_blits.h"
#include "game/screen/text_drawing.h"
#include "game/scripts/dialogue_chunk.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/character_class_table.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The library's state record and the window's picture bundle.
constexpr std::uint32_t kTextListLibrary = 0x00680000;
constexpr std::uint32_t kTextListBundleData = 0x00681000;
constexpr std::uint32_t kTextListBundlePictures = 16;
constexpr std::int16_t kTextListPictureSide = 4;
constexpr std::int32_t kTextListAreaLeft = 121;

// The read list is its count word followed by the items, so the address of the count is the
// address of the list.
std::uint32_t text_list_library_read_list() {
  return kTextListLibrary + LibraryState::kReadCountOffset;
}

// The bundle's data: a count, the offsets, then square pictures of colour
// 20 + their number.
void load_text_list_bundle(std::uint32_t record) {
  // The count takes 2 bytes and the offsets 64, so picture 0 starts at 66. A picture takes 4 bytes
  // of size and 16 of pixels, which puts picture 1 at 86. Offsets count from the start of the
  // data, not from the table.
  std::vector<std::uint8_t> data(2 + 4 * kTextListBundlePictures);
  data[0] = kTextListBundlePictures;
  for (std::uint32_t i = 0; i < kTextListBundlePictures; ++i) {
    const auto offset = static_cast<std::uint32_t>(data.size());
    for (std::uint32_t b = 0; b < 4; ++b)
      data[2 + 4 * i + b] = static_cast<std::uint8_t>(offset >> (8 * b));
    // Width and height as 16-bit values, low byte first.
    data.insert(data.end(), {kTextListPictureSide, 0, kTextListPictureSide, 0});
    data.insert(data.end(), kTextListPictureSide * kTextListPictureSide,
                static_cast<std::uint8_t>(20 + i));
  }
  poke_bytes(kTextListBundleData, data);
  wr16(record + kBundleCount, kTextListBundlePictures);
  // The table pointer skips the 2-byte count.
  wr32(record + kBundleTable, kTextListBundleData + 2);
}

// Copies the text into a guest heap block with room for the terminator. The receiver has to free
// it, or the heap comparisons of the tests fail.
std::uint32_t heap_text(const std::string& text) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(text.size()) + 1, 0u, 0u, 0u);
  write_guest_text(block, text);
  return block;
}

}  // namespace

std::string text_list_line_word(int i) {
  std::string word = "line" + std::to_string(i);
  word.resize(20, 'x');
  return word;
}

std::vector<std::uint32_t> TextListTest::read_ids() {
  std::vector<std::uint32_t> ids;
  const std::uint32_t list = text_list_library_read_list();
  // An item holds two words and the id is the second, hence the extra 4 after the count is
  // skipped.
  for (std::int32_t i = 0; i < rds32(list); ++i)
    ids.push_back(rd32(list + 4 + kReadItemBytes * static_cast<std::uint32_t>(i) + 4));
  return ids;
}

std::vector<std::uint32_t> TextListTest::category_ids() {
  std::vector<std::uint32_t> ids;
  // Unlike the read list, this table has no count in front; the count is a global of its own.
  for (std::int32_t i = 0; i < TextListWindow::category_count.get(); ++i)
    ids.push_back(rd32(TextListWindow::kCategoryTable + kReadItemBytes * static_cast<std::uint32_t>(i) + 4));
  return ids;
}

void TextListTest::SetUp() {
  DialogTest::SetUp();
  // A case of a table starts afresh.
  recorder_.clear();
  library_.clear();
  history_.clear();
  forget_draws();
  poke_white_space_classes();
  kLibraryState.set(kTextListLibrary);
  poke_text(0x4F4A02, "TLIST.SPR");
  poke_text(0x4F4A25, "TLIST.BND");
  poke_text(0x4F4893, "list");
  poke_text(0x4F4898, "Nothing was said yet.");
  // The formats lie 3 bytes apart, just enough for "%d" and its terminator. Only the last one can
  // be made longer without running into a neighbour.
  for (const std::uint32_t format : {0x4F48CBu, 0x4F48CEu, 0x4F48D1u, 0x4F48D4u})
    poke_text(format, "%d");
  game_call<GameFn::select_font>(2u);

  // No sprite file is read; the caller's record becomes a full-screen control under the root, to
  // which the window can attach its children.
  recorder_.fake(GameFn::sprite_create, 3, [](const RecordedCall& c) {
    return game_call<GameFn::create_control>(c.arguments[0], kScreenRoot, 0, 0, 639, 479,
                                             c.arguments[2]);
  });
  recorder_.fake(GameFn::sprite_delete, 2, [](const RecordedCall& c) {
    return game_call<GameFn::destroy_control>(c.arguments[0], 0u);
  });
  recorder_.fake(GameFn::load_bundle, 2, [](const RecordedCall& c) {
    load_text_list_bundle(c.arguments[0]);
    return c.arguments[0];
  });
  // The pictures lie at a fixed address outside the heap, so there is nothing to release here.
  recorder_.fake(GameFn::free_bundle, 1, [](const RecordedCall& c) { return c.arguments[0]; });
  recorder_.fake(GameFn::sound_play, 2);
  recorder_.fake(GameFn::draw_text, 3, [this](const RecordedCall& c) {
    texts_.push_back({static_cast<std::int32_t>(c.arguments[0]),
                      static_cast<std::int32_t>(c.arguments[1]), read_guest_text(c.arguments[2])});
    // Called directly, because `game_call` would end up in this fake again.
    draw_text(static_cast<std::int32_t>(c.arguments[0]), static_cast<std::int32_t>(c.arguments[1]),
              c.arguments[2]);
    return 0u;
  });
  recorder_.fake(GameFn::draw_picture, 3, [this](const RecordedCall& c) {
    pictures_.push_back({static_cast<std::int32_t>(c.arguments[0]),
                         static_cast<std::int32_t>(c.arguments[1]), c.arguments[2]});
    draw_picture(static_cast<std::int16_t>(c.arguments[0]),
                 static_cast<std::int16_t>(c.arguments[1]), c.arguments[2]);
    return 0u;
  });

  // The library: an id exists when it is planned; reading one makes a record
  // {id, text, -, -, picture} and puts a new id at the front of the read list.
  recorder_.fake(GameFn::library_link_exists, 2, [this](const RecordedCall& c) {
    return library_.contains(c.arguments[1]) ? 1u : 0u;
  });
  recorder_.fake(GameFn::library_entry_file_read, 2, [this](const RecordedCall& c) {
    const std::uint32_t id = c.arguments[1];
    const auto plan = library_.find(id);
    if (plan == library_.end()) {
      ADD_FAILURE() << "read of an entry the library has not: " << id;
      return 0u;
    }
    // An entry read again keeps its place in the list; only a new id goes to the front.
    if (std::vector<std::uint32_t> ids = read_ids(); std::find(ids.begin(), ids.end(), id) == ids.end())
      read_before({id});
    std::string text;
    for (int i = 0; i < plan->second.lines; ++i) text += (i ? " " : "") + text_list_line_word(i);
    const std::int16_t w = plan->second.picture_width, h = plan->second.picture_height;
    // A picture is 4 bytes of size and one byte per pixel: 40 by 60 gives 2404.
    const std::uint32_t picture_bytes = h > 0 ? 4u + static_cast<std::uint32_t>(w * h) : 0u;
    // Header, picture and text share one block, so a single free releases the entry. With a
    // picture of 40 by 60 the text starts at 20 + 2404 = 2424.
    const std::uint32_t record = game_call<GameFn::mem_alloc>(
        20 + picture_bytes + static_cast<std::uint32_t>(text.size()) + 1, 0u, 0u, 0u);
    wr32(record, id);
    if (h > 0) {
      wr16(record + 20, static_cast<std::uint16_t>(w));
      wr16(record + 22, static_cast<std::uint16_t>(h));
      for (std::uint32_t p = 0; p < picture_bytes - 4; ++p) wr8(record + 24 + p, 0x33);
      wr32(record + 16, record + 20);
    }
    wr32(record + 4, record + 20 + picture_bytes);
    write_guest_text(record + 20 + picture_bytes, text);
    return record;
  });
  recorder_.fake(GameFn::library_text_lines_build, 3, [](const RecordedCall& c) {
    return game_call<GameFn::wrap_text_lines>(rd32(c.arguments[1] + 4), 0u, c.arguments[2]);
  });
  recorder_.fake(GameFn::dialogue_format_lines, 1, [this](const RecordedCall& c) {
    const auto node = static_cast<std::int32_t>(c.arguments[0]);
    // The argument is the node's index, not its address. An index out of range and an empty text
    // both yield no block.
    if (node < 0 || node >= static_cast<std::int32_t>(history_.size()) || history_[node].empty())
      return 0u;
    return heap_text(history_[node]);
  });
}

bool TextListTest::open(std::int32_t category, std::int32_t n,
                        const std::function<void()>& inside) {
  bool ran = false;
  // A recorder of its own keeps the dialog call out of `recorder_`. When the callback returns, the
  // window goes on as if the dialog had ended and releases its parts before `open` returns.
  GameCallRecorder dialog;
  dialog.fake(GameFn::run_modal_dialog, 2, [&](const RecordedCall& c) {
    EXPECT_EQ(c.arguments, (std::vector<std::uint32_t>{TextListWindow::window.get(), 1}));
    ran = true;
    if (inside) inside();
    return 0u;
  });
  game_call<GameFn::run_text_list_window>(category, n);
  return ran;
}

void TextListTest::read_before(const std::vector<std::uint32_t>& ids) {
  const std::uint32_t list = text_list_library_read_list();
  // Each id is put at the front, so going backwards leaves the first one given at the head.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    const std::int32_t count = rds32(list);
    // Moves items up from the last one down; the other direction would copy the first item over
    // the rest.
    for (std::int32_t i = count; i > 0; --i) {
      const std::uint32_t to = list + 4 + kReadItemBytes * static_cast<std::uint32_t>(i);
      wr32(to, rd32(to - kReadItemBytes));
      wr32(to + 4, rd32(to - kReadItemBytes + 4));
    }
    // The first word differs from the id, so code that takes the wrong word of an item gets a
    // wrong value.
    wr32(list + 4, 0xA0000000 | *id);
    wr32(list + 8, *id);
    wr32(list, static_cast<std::uint32_t>(count + 1));
  }
}

void TextListTest::set_history(const std::vector<std::string>& texts) {
  // The guest list supplies the number of nodes and `history_` their texts, so node i of the list
  // must stay entry i of the vector.
  history_ = texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    wr32(kDialogueHistory, game_call<GameFn::list_append>(rd32(kDialogueHistory),
                                                          kControlTestData + static_cast<std::uint32_t>(i)));
}

std::vector<std::string> TextListTest::area_lines() const {
  // Area lines are told from the other texts by their x alone: 4 pixels inside the left edge, at
  // 125.
  std::vector<std::string> lines;
  for (const TextListDrawnText& text : texts_)
    if (text.x == kTextListAreaLeft + 4) lines.push_back(text.text);
  return lines;
}

std::string TextListTest::number_in(std::uint32_t box) const {
  const UiControl shown(rd32(TextListWindow::kNumberBoxes + 4 * box));
  // The last matching text wins, and "?" means that nothing was drawn there. The 40 pixels to the
  // left let a text too wide for its box be found as well.
  std::string found = "?";
  for (const TextListDrawnText& text : texts_)
    if (text.y == shown.top().get() + 3 && text.x >= shown.left().get() - 40 &&
        text.x <= shown.right().get())
      found = text.text;
  return found;
}

std::vector<std::string> TextListTest::numbers() const {
  return {number_in(kPageNumberBox), number_in(kPageCountBox), number_in(kEntryNumberBox),
          number_in(kEntryCountBox)};
}

bool TextListTest::disabled(std::uint32_t button) const {
  return UiControl(rd32(TextListWindow::kButtons + 4 * button)).has(kControlDisabled);
}

void TextListTest::draw_area() {
  // Rectangles come first because drawing and `number_in` rely on the controls' current positions.
  // This one handler draws lines, picture and numbers together.
  derive_all_rectangles();
  forget_draws();
  game_call<GameFn::draw_text_list_area>(TextListWindow::text_area.get(), 0u, 0u);
}

std::uint32_t TextListTest::mode_switch() {
  // The five buttons are made before it, so it has index 5.
  return children_of(TextListWindow::window.get()).at(5);
}

void TextListTest::click_switch() {
  const std::uint32_t control = mode_switch();
  // One function serves both clicks and draws and tells them apart by the handler entry it is
  // given: the first is the click, the one after it the draw.
  game_call<GameFn::text_list_switch_mode>(control, UiControl(control).handlers().get(), 0u);
}

void TextListTest::draw_switch() {
  derive_all_rectangles();
  forget_draws();
  const std::uint32_t control = mode_switch();
  game_call<GameFn::text_list_switch_mode>(control, UiControl(control).handlers().get() +
                                                        UiHandler::kBytes, 0u);
}
