/*
 * Builds the guest memory that the library screen tests work on and reads the results back from
 * it. SetUp places the controls, pictures and sounds and fakes the drawing calls, which then leave
 * labels and recorded calls behind. Tests lay out records from the leaves upward, because a folder
 * needs the addresses of its children, and open the topmost one in row 0. What the screen did is
 * then read from the slots, the labels and the recorded page calls.
 */
#include "tests/game/screens/library_screen/library_screen_test.h"

#include <ostream>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/library_screen/library_screen.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Room for a record's texts after its child pointers. The name starts at 0 and the title at 0x40,
// so the name of a titled record must stay below 64 characters.
constexpr std::uint32_t kRecordBytes = 0x100;

}  // namespace

// GoogleTest finds this by the argument's type and uses it to show labels when a comparison fails.
void PrintTo(const DrawnLabel& label, std::ostream* out) {
  *out << "(" << label.x << ", " << label.y << ") \"" << label.text << "\"";
}

void LibraryScreenTest::SetUp() {
  EntryLibraryTest::SetUp();
  // Covers the root, the four buttons and the picture table at kRoot + 0x1000, so it has to come
  // before anything is written there.
  guest_zero_range(kRoot, 0x2000);
  kLibraryRootControl.set(kRoot);
  kLibraryListUpButton.set(kListUp);
  kLibraryListDownButton.set(kListDown);
  kLibraryPageUpButton.set(kPageUp);
  kLibraryPageDownButton.set(kPageDown);
  for (std::uint32_t n = 0; n < 14; ++n) wr32(kPictures + 4 * n, picture(n));
  state().pictures().set(kPictures);
  state().row_sound().set(kRowSound);
  state().exit_sound().set(kExitSound);
  interface_sound_slot(static_cast<std::uint32_t>(InterfaceSound::scroll)).set(kScrollSound);
  state().selected_slot().set(-1);
  for (const GameFn quiet :
       {GameFn::save_text_state, GameFn::restore_text_state, GameFn::select_font,
        GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::set_clip_rect,
        GameFn::draw_line_in_clip, GameFn::draw_picture_clipped, GameFn::library_page_draw,
        GameFn::sound_play, GameFn::get_sound_volume})
    fake_neighbour(quiet);
  // Labels are cut to 6 pixels a character.
  fake_neighbour(GameFn::truncate_text_to_width, [](const RecordedCall& c) {
    // The limit rounds down: a width of 40 keeps 6 characters. The end mark goes into the caller's
    // own buffer, so the text that is drawn afterwards is the shortened one.
    const std::uint32_t fits = c.arguments[1] / 6;
    if (peek_text(c.arguments[0]).size() > fits) wr8(c.arguments[0] + fits, 0);
    return 0u;
  });
  fake_neighbour(GameFn::draw_text, [this](const RecordedCall& c) {
    // The text is copied during the call, so a buffer that is reused for the next row does not
    // change this label.
    labels_.push_back({static_cast<std::int32_t>(c.arguments[0]),
                       static_cast<std::int32_t>(c.arguments[1]), peek_text(c.arguments[2])});
    return 0u;
  });
}

// Takes the next free address and lays out the fixed part, the child pointers from 0x20 on and
// then the texts. With two children the texts start at 0x28. An untitled record keeps a title
// pointer of 0 from the clearing.
std::uint32_t LibraryScreenTest::record(const std::string& name,
                                        std::vector<std::uint32_t> children, bool titled,
                                        bool hidden) {
  const std::uint32_t address = next_record_;
  // The texts follow the child pointers.
  const std::uint32_t texts = address + 0x20 + 4 * static_cast<std::uint32_t>(children.size());
  next_record_ = texts + kRecordBytes;
  guest_zero_range(address, next_record_ - address);
  const LibraryRecord r(address);
  r.child_count().set(static_cast<std::int16_t>(children.size()));
  r.flags().set(hidden ? LibraryRecord::kHidden : 0);
  poke_text(texts, name);
  r.name().set(texts);
  if (titled) {
    poke_text(texts + 0x40, "Title of " + name);
    r.title().set(texts + 0x40);
  }
  for (std::size_t j = 0; j < children.size(); ++j)
    r.child(static_cast<std::int32_t>(j)).set(children[j]);
  return address;
}

std::uint32_t LibraryScreenTest::folder_of(const std::string& name, std::int32_t count,
                                           const std::string& prefix) {
  std::vector<std::uint32_t> children;
  // The children are made first, since the folder stores their addresses. A count of 3 gives E0,
  // E1 and E2.
  for (std::int32_t i = 0; i < count; ++i) children.push_back(record(prefix + std::to_string(i)));
  return record(name, children);
}

// Empty rows at the end are dropped but those between used rows stay as empty strings, so a gap in
// the list still shows up in a comparison.
std::vector<std::string> LibraryScreenTest::rows() {
  std::vector<std::string> shown;
  for (std::uint32_t row = 0; row < LibraryState::kSlotCount; ++row) {
    const LibrarySlot slot = state().slot(row);
    if (slot.used().get() == 0) {
      shown.emplace_back();
      continue;
    }
    const std::string name = peek_text(LibraryRecord(slot.record().get()).name().get());
    // A child number of 0 marks a row of the folder path, so entries count from 1.
    shown.push_back(slot.child().get() != 0 ? name : "/" + name);
  }
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  return shown;
}

// Only row 0 is filled by hand. Selecting it through the real routine lists the children, with no
// row selected beforehand.
void LibraryScreenTest::open_root(std::uint32_t root) {
  const LibrarySlot first = state().slot(0);
  first.record().set(root);
  first.folder().set(1);
  first.used().set(1);
  state().selected_slot().set(-1);
  game_call<GameFn::library_row_select>(EntryLibraryTest::kState, 0);
}

bool LibraryScreenTest::enabled(std::uint32_t button) {
  return !UiControl(button).has(kControlDisabled);
}

// Keeps the order of drawing and any repeats, so a page that is drawn twice appears twice.
std::vector<std::uint32_t> LibraryScreenTest::pages_drawn() const {
  std::vector<std::uint32_t> pages;
  for (const RecordedCall& call : calls_of(GameFn::library_page_draw))
    pages.push_back(call.arguments[1]);
  return pages;
}
