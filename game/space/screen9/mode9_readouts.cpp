/*
 * Formats and draws the text block for one ship system, and returns early when nothing it compares
 * has changed. mode9_draw_readouts checks the system, value and down level against ReadoutCache,
 * works out the shown value, updates the cache, then clears the rows, draws the text and marks the
 * block dirty. The row helpers share one guest text buffer and rely on the colours
 * draw_readout_block sets before calling them. Several figures are rounded to f32 between steps,
 * so reordering the arithmetic can change the printed digits.
 */
#include "game/space/screen9/mode9_readouts.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/planets/library_chop.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/scene/view_readouts.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The top is both the upper edge of the fill and the y of the text drawn in the row, so changing
// it moves both together.
struct Mode9ReadoutRow {
  std::int32_t top, bottom;
  std::uint32_t background;
};
constexpr Mode9ReadoutRow kSystemNameRow{397, 406, 169};
// Indexed in step with kStoreRows and kGeneralRows: figure i is drawn in row i, so the three
// tables need the same four entries.
constexpr Mode9ReadoutRow kBlockFigureRows[] = {{413, 422, 0}, {425, 434, 0}, {437, 446, 0}, {450, 459, 0}};
constexpr Mode9ReadoutRow kBlockClosingRow{467, 476, 161};
constexpr std::int32_t kBlockLeft = 100, kBlockRight = 230;
constexpr std::int32_t kFigureLabelX = 134;
// The block's dirty rectangle reaches a little beyond its rows.
constexpr std::int32_t kBlockDirtyLeft = 98, kBlockDirtyTop = 393, kBlockDirtyRight = 250, kBlockDirtyBottom = 478;

constexpr std::uint32_t kBlockFont = 0;
constexpr std::uint32_t kNameColour = 173, kNameShadow = 161;
constexpr std::uint32_t kDownColour = 255, kDownShadow = 169;
// The second colour is the same 0 that the figure rows are filled with, so it does not stand out
// from them.
constexpr std::uint32_t kFigureColour = 173, kFigureShadow = 0;
constexpr std::uint32_t kClosingColour = 163, kClosingShadow = 169;

// Categories 5 and 6 show their value converted through four doubles of the
// game's data; every other category shows the value itself.
constexpr std::int32_t kStoreCategory = 2;
// Apart from the category, the fields are guest addresses of f64 values, read through rdf64 at
// each use, not the numbers themselves.
struct ConvertedCategory {
  std::int32_t category;
  std::uint32_t threshold, addend, factor, scale;
};
constexpr ConvertedCategory kConvertedCategories[] = {
    {5, 0x4F7B11, 0x4F7B19, 0x4F7B21, 0x4F7B29},
    {6, 0x4F7AF1, 0x4F7AF9, 0x4F7B01, 0x4F7B09},
};
constexpr std::uint32_t kShareDivisor = 0x4F7AE9;  // f64

constexpr std::uint32_t kDownFormat = 0x4F7B31;
constexpr std::uint32_t kDownDivisor = 0x4F7B49;  // f64

// Figure rows: the format of the figure and the label beside it.
struct Mode9FigureRow {
  // Both are guest addresses of text, not host strings. The format of the fourth store row is
  // plain text that is copied without formatting.
  std::uint32_t format, label;
};
// Category 2: the maximum and the shown value as integers, the rate row,
// and a fixed text in place of the fourth figure.
constexpr Mode9FigureRow kStoreRows[] = {
    {0x4F7B94, 0x4F7B97}, {0x4F7B9D, 0x4F7BA0}, {0x4F7BA7, 0x4F7BAD}, {0x4F7BB1, 0x4F7BB6}};
constexpr std::uint32_t kStoreRateDivisor = 0x4F7BCB;  // f32
constexpr std::uint32_t kStoreClosing = 0x4F7BBA;
// Other categories: maximum and shown value scaled, and two rate rows.
constexpr Mode9FigureRow kGeneralRows[] = {
    {0x4F7B51, 0x4F7B57}, {0x4F7B5A, 0x4F7B60}, {0x4F7B63, 0x4F7B69}, {0x4F7B6D, 0x4F7B73}};
// Eight bytes wide, ending where the f32 at 0x4F7B90 begins, so each divisor has to be read at its
// own width.
constexpr std::uint32_t kGeneralValueDivisor = 0x4F7B88;  // f64
constexpr std::uint32_t kGeneralRateDivisor = 0x4F7B90;   // f32
constexpr std::uint32_t kGeneralClosing = 0x4F7B77;

// A null result means the category has no conversion; readout_shown_value then returns the raw
// value without dividing by the maximum.
const ConvertedCategory* converted_category(std::int32_t category) {
  for (const ConvertedCategory& converted : kConvertedCategories)
    if (converted.category == category) return &converted;
  return nullptr;
}

// The value the block shows, in extended precision with each f32
// intermediate stored as f32, truncated toward zero.
std::int32_t readout_shown_value(const ShipSystem& system) {
  const ConvertedCategory* converted = converted_category(system.category().get());
  if (converted == nullptr) return system.value().get();
  // The value as a fraction of the maximum: 50 of 200 gives 0.25. Rounding to f32 at this point
  // fixes the bits that the threshold test and the final truncation work on.
  float f = static_cast<float>(static_cast<long double>(system.value().get()) /
                               static_cast<long double>(system.maximum().get()));
  const auto g = static_cast<float>(static_cast<long double>(system.share().get()) /
                                    static_cast<long double>(rdf64(kShareDivisor)));
  // Fractions below the threshold skip this adjustment. The negated test also sends a NaN, as from
  // value 0 over maximum 0, through the adjustment; rewriting it as >= would change that.
  if (!(static_cast<long double>(f) < static_cast<long double>(rdf64(converted->threshold))))
    f = static_cast<float>((static_cast<long double>(f) + rdf64(converted->addend)) *
                               rdf64(converted->factor) +
                           1.0L);
  // The share enters only here, after the threshold test, so it scales the result without
  // affecting which branch was taken. A product of 7.9 shows as 7.
  return chop_to_int32(static_cast<long double>(f) * rdf64(converted->scale) *
                       static_cast<long double>(g));
}

// f32(f32(figure / divisor) x maximum), the rate rows' figure.
float readout_rate_figure(std::int32_t figure, std::uint32_t divisor, const ShipSystem& system) {
  // The quotient is rounded to f32 before the multiplication, and the product once more. With a
  // divisor of 100, a figure of 50 and a maximum of 40 would give 0.5 and then 20.
  const auto per_unit =
      static_cast<float>(static_cast<long double>(figure) / static_cast<long double>(rdf32(divisor)));
  return static_cast<float>(static_cast<long double>(per_unit) *
                            static_cast<long double>(system.maximum().get()));
}

// The row must be 0 to 3. The label starts 34 to the right of the figure (134 - 100), which is the
// room a figure has before it runs into its label.
void draw_figure_row(std::uint32_t row, const Mode9FigureRow& figure, std::uint32_t buffer) {
  const std::int32_t y = kBlockFigureRows[row].top;
  game_call<GameFn::draw_text_alt_entry>(kBlockLeft, y, buffer);
  game_call<GameFn::draw_text_alt_entry>(kFigureLabelX, y, figure.label);
}

// The buffer is overwritten for each figure, so each row has to be drawn before the next one is
// formatted.
void draw_store_figures(const ShipSystem& system, std::int32_t shown, std::uint32_t buffer) {
  format_readout_int(buffer, kStoreRows[0].format, system.maximum().get());
  draw_figure_row(0, kStoreRows[0], buffer);
  format_readout_int(buffer, kStoreRows[1].format, shown);
  draw_figure_row(1, kStoreRows[1], buffer);
  format_readout_real(buffer, kStoreRows[2].format,
                      readout_rate_figure(system.change_period().get(), kStoreRateDivisor, system));
  draw_figure_row(2, kStoreRows[2], buffer);
  // Bounded by the size of the frame that draw_readout_block allocates; a buffer passed in here
  // must hold at least that many bytes.
  copy_guest_text_bounded(buffer, kStoreRows[3].format, kReadoutBufferBytes);
  draw_figure_row(3, kStoreRows[3], buffer);
}

void draw_general_figures(const ShipSystem& system, std::int32_t shown, std::uint32_t buffer) {
  // The maximum and shown value are divided in extended precision and not rounded to f32 first,
  // unlike the two rate rows below.
  const long double value_divisor = rdf64(kGeneralValueDivisor);
  format_readout_real(buffer, kGeneralRows[0].format,
                      static_cast<long double>(system.maximum().get()) / value_divisor);
  draw_figure_row(0, kGeneralRows[0], buffer);
  format_readout_real(buffer, kGeneralRows[1].format,
                      static_cast<long double>(shown) / value_divisor);
  draw_figure_row(1, kGeneralRows[1], buffer);
  format_readout_real(buffer, kGeneralRows[2].format,
                      readout_rate_figure(system.change_period().get(), kGeneralRateDivisor, system));
  draw_figure_row(2, kGeneralRows[2], buffer);
  format_readout_real(buffer, kGeneralRows[3].format,
                      readout_rate_figure(system.rate().get(), kGeneralRateDivisor, system));
  draw_figure_row(3, kGeneralRows[3], buffer);
}

void draw_readout_block(const ShipSystem& system, std::int32_t shown, std::int32_t down_level) {
  GuestFrame buffer(kReadoutBufferBytes);
  game_call<GameFn::set_text_colours>(kNameColour, kNameShadow);
  // The record's own address is passed as the text, so the system's name has to lie at the very
  // start of the record.
  game_call<GameFn::draw_text_alt_entry>(kBlockLeft, kSystemNameRow.top, system.address());
  // Any non-zero level replaces all figures with one line in the closing row. The four figure rows
  // stay blank because the caller has already cleared them.
  if (down_level != 0) {
    game_call<GameFn::set_text_colours>(kDownColour, kDownShadow);
    format_readout_real(buffer.address(), kDownFormat,
                        static_cast<float>(static_cast<long double>(down_level) /
                                           static_cast<long double>(rdf64(kDownDivisor))));
    game_call<GameFn::draw_text_alt_entry>(kBlockLeft, kBlockClosingRow.top, buffer.address());
    return;
  }
  game_call<GameFn::set_text_colours>(kFigureColour, kFigureShadow);
  const bool store = system.category().get() == kStoreCategory;
  if (store)
    draw_store_figures(system, shown, buffer.address());
  else
    draw_general_figures(system, shown, buffer.address());
  game_call<GameFn::set_text_colours>(kClosingColour, kClosingShadow);
  game_call<GameFn::draw_text_alt_entry>(kBlockLeft, kBlockClosingRow.top,
                                         store ? kStoreClosing : kGeneralClosing);
}

void fill_readout_row(const Mode9ReadoutRow& row) {
  game_call<GameFn::fill_screen_rect>(kBlockLeft, row.top, kBlockRight, row.bottom,
                                      row.background);
}

}  // namespace

// The cache is left alone, so after a bare clear an unchanged system may be taken as still shown;
// pass a non-zero redraw to bring its text back.
void clear_mode9_readout_rows() {
  fill_readout_row(kSystemNameRow);
  for (const Mode9ReadoutRow& row : kBlockFigureRows) fill_readout_row(row);
  fill_readout_row(kBlockClosingRow);
}

void mark_mode9_readout_block() {
  game_call<GameFn::mark_rect_dirty>(kBlockDirtyLeft, kBlockDirtyTop, kBlockDirtyRight, kBlockDirtyBottom);
}

void mode9_draw_readouts(std::uint32_t system_address, std::uint8_t redraw) {
  // Only the system, value and down level are compared. After a change to the maximum, share,
  // change period or rate alone, the caller has to pass a non-zero redraw to be sure of new
  // figures.
  const ShipSystem system(system_address);
  // Categories 5 and 6 cache their converted value, which rarely equals the
  // raw value compared here: such a system is drawn again on nearly every
  // call.
  if (redraw == 0 && system_address == ReadoutCache::system.get() &&
      system.value().get() == ReadoutCache::value.get() &&
      system.level().get() == ReadoutCache::down_level.get())
    return;
  ReadoutCache::system.set(system_address);
  const std::int32_t shown = readout_shown_value(system);
  const std::int32_t down_level = system.level().get();
  // This is the value after conversion, stored even while the system is down and the figure is not
  // drawn.
  ReadoutCache::value.set(shown);
  ReadoutCache::down_level.set(down_level);

  // Saved only after the early return above, so each save is matched by the restore at the end,
  // which keeps the font and colours chosen here from reaching later text.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kBlockFont);
  // Clearing comes first because a shorter new text would otherwise leave the end of the old one
  // visible.
  clear_mode9_readout_rows();
  draw_readout_block(system, shown, down_level);
  mark_mode9_readout_block();
  game_call<GameFn::restore_text_state>();
}
