// The space screens' controls laid out on the mode-7 panels: the six view
// buttons and the buttons every view shares in the strip's top row, each
// view's own buttons, gauges, selectors and list rows in the rows below;
// with the scales a gauge's pointer and a click on a gauge take, and the
// camera's shot routines that the digit keys force.
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/registry/registry.h"
#include "game/screen/blit_state.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/camera_shot_routines.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

// A control's square in the panels' strip (x from 90, rows at y 384, 414
// and 444), 20 pixels a side.
constexpr std::int32_t kSide = 20;
constexpr std::int32_t kFirstColumn = 90, kColumnPitch = 30;
constexpr std::int32_t kTopRow = 384, kMiddleRow = 414, kBottomRow = 444;

void place(const PanelItemRect& rect, std::int32_t x, std::int32_t y) {
  rect.left().set(x);
  rect.top().set(y);
  rect.right().set(x + kSide - 1);
  rect.bottom().set(y + kSide - 1);
}

std::int32_t column(std::int32_t index) { return kFirstColumn + kColumnPitch * index; }

// Where a button item is drawn and where it answers the pointer.
constexpr std::uint32_t kToggleHitRect = 32;
constexpr std::uint32_t kViewButtonHitRect = 40;
constexpr std::uint32_t kPushButtonHitRect = 48;
constexpr std::uint32_t kSlotButtonHitRect = 32;

void place_button(std::uint32_t item, std::int32_t x, std::int32_t y) {
  const PanelToggleItem button(PanelItemTables::mode7_button_items + PanelToggleItem::kBytes * item);
  place(button.rect(), x, y);
  place(PanelItemRect(button.address() + kToggleHitRect), x, y);
  button.picture_width().set(kSide);
  button.picture_height().set(kSide);
}

// The view buttons, then the shared buttons: both fire buttons, the fire-all
// button, the camera's next subject, the scanner layout, the scanner's zoom
// and the locked panel's button.
constexpr std::uint32_t kSharedButtons[] = {15, 16, 17, 14, 24, 25, 26, 27};
constexpr std::int32_t kViewButtons = 6;

void lay_out_top_row() {
  for (std::int32_t view = 0; view < kViewButtons; ++view) {
    const PanelViewButton button(PanelItemTables::mode7_view_button_items +
                                 PanelViewButton::kBytes * static_cast<std::uint32_t>(view));
    place(button.rect(), column(view), kTopRow);
    place(PanelItemRect(button.address() + kViewButtonHitRect), column(view), kTopRow);
  }
  std::int32_t index = kViewButtons;
  for (const std::uint32_t item : kSharedButtons) place_button(item, column(index++), kTopRow);
}

// View 0: the power gauges' reset and zero buttons and the six beam gauges;
// view 1: the ten spread buttons and the two launcher gauges. The gauges
// show each style of the panels: plain, boxed cells, picture cells, a twin
// bar, bevelled cells and a system lamp, the launchers plain.
struct GaugePlace {
  std::int32_t x, y;
  std::uint8_t flags, flags2;
};
constexpr GaugePlace kGauges[] = {
    {160, kMiddleRow, 0, 0},
    {300, kMiddleRow, kGaugeBoxedCells, 0},
    {440, kMiddleRow, 0, kGaugePictureCells},
    {160, kBottomRow, 0, kGaugeTwinBar},
    {300, kBottomRow, 0, kGaugeBevelCells},
    {440, kBottomRow, kGaugeSystemLamp, kGaugeSubStrip},
    {400, kMiddleRow, 0, 0},
    {400, kBottomRow, 0, 0},
};
constexpr std::uint32_t kPowerButtons[] = {2, 3};
constexpr std::uint32_t kFirstSpreadButton = 4, kSpreadButtons = 10;

void lay_out_gauges() {
  for (std::uint32_t i = 0; i < std::size(kGauges); ++i) {
    const GaugeItem gauge(PanelItemTables::mode7_gauge_items + GaugeItem::kBytes * i);
    gauge.x().set(kGauges[i].x);
    gauge.y().set(kGauges[i].y);
    gauge.flags().set(kGauges[i].flags);
    gauge.flags2().set(kGauges[i].flags2);
  }
  place_button(kPowerButtons[0], column(0), kMiddleRow);
  place_button(kPowerButtons[1], column(0), kBottomRow);
  for (std::uint32_t k = 0; k < kSpreadButtons; ++k)
    place_button(kFirstSpreadButton + k, column(static_cast<std::int32_t>(k % 5)),
                 k < 5 ? kMiddleRow : kBottomRow);
}

// View 3: the category-7 and groups' toggles, the countdown, the computer
// control's push button and the five profile selectors.
constexpr std::uint32_t kSystemButtons[] = {18, 19, 20};
constexpr std::uint32_t kProfileSelectors = 5;

void lay_out_systems_view() {
  std::int32_t index = 0;
  for (const std::uint32_t item : kSystemButtons) place_button(item, column(index++), kMiddleRow);
  const PanelPushButton control(PanelItemTables::mode7_toggle_item);
  place(control.rect(), column(index), kMiddleRow);
  place(PanelItemRect(control.address() + kPushButtonHitRect), column(index), kMiddleRow);
  for (std::uint32_t k = 0; k < kProfileSelectors; ++k)
    place(PanelIndicator(PanelItemTables::mode7_profile_items + PanelIndicator::kBytes * k).rect(),
          column(static_cast<std::int32_t>(k)), kBottomRow);
}

// View 4: the seven rows of the display slots, the list's up, down and
// activate buttons.
constexpr std::uint32_t kSlotRows = 7;
constexpr std::uint32_t kSlotListButtons[] = {21, 22, 23};

void lay_out_slot_view() {
  for (std::uint32_t row = 0; row < kSlotRows; ++row) {
    const PanelSlotButton slot(PanelItemTables::mode7_slot_items + PanelSlotButton::kBytes * row);
    const std::int32_t x = column(static_cast<std::int32_t>(row));
    place(slot.rect(), x, kMiddleRow);
    place(PanelItemRect(slot.address() + kSlotButtonHitRect), x, kMiddleRow);
  }
  std::int32_t index = 0;
  for (const std::uint32_t item : kSlotListButtons) place_button(item, column(index++), kBottomRow);
}

// The f64 scales of the game's data: a gauge's pointer (value / 100 * 120
// columns) and a click on a gauge (columns / 113 * 100 percent, columns / 12
// for a boxed gauge's cells, columns / 96 * 10 tenths).
struct Scale {
  std::uint32_t divisor;
  double divisor_value;
  std::uint32_t factor;
  double factor_value;
};
constexpr Scale kScales[] = {
    {0x4F3E29, 100.0, 0x4F3E31, 120.0},
    {0x4F2810, 113.0, 0x4F2818, 100.0},
    {0x4F2820, 12.0, 0x4F2828, 1.0},
    {0x4F2830, 96.0, 0x4F2838, 10.0},
};
// The mode-9 screen's sliders: a percentage slider is 119 columns from empty
// to full; a ten-step slider 100, its step rounded from tenths.
struct SliderScale {
  std::uint32_t address;
  double value;
};
constexpr SliderScale kSliderScales[] = {
    {0x4F852D, 119.0}, {0x4F8535, 100.0}, {0x4F853D, 100.0},
    {0x4F8515, 100.0}, {0x4F851D, 10.0},  {0x4F8525, 0.5},
};
// The clock units of a step that the mode-9 screen counts the self-destruct
// countdown in (f64): a second, so that its cues sound 15, 10 and 5 s before
// the end.
constexpr std::uint32_t kCountdownStepUnits = 0x4F791E;
constexpr double kCountdownStepValue = 291.0;

// The backdrop the scanner's layout draws behind the 3D view: its first 128
// palette entries (the space palette's greys and blues) and a black sky with
// a star every 97 pixels.
constexpr DataText kBackdropName[] = {{0x4F94E3, "STARS.BG"}};
constexpr std::uint32_t kBackdropPaletteBytes = 768;
constexpr std::uint32_t kStarPitch = 97;
constexpr std::uint8_t kStarColour = 31;

Bytes backdrop() {
  Bytes bytes = space_palette();
  bytes.resize(kBackdropPaletteBytes);
  for (std::uint32_t pixel = 0; pixel < kFrameBytes; ++pixel)
    bytes.push_back(pixel % kStarPitch == 0 ? kStarColour : 0);
  return bytes;
}

// The case table of the game's code that picks the system of a ship facing
// another, by the direction code of the other (0 to 7): the code itself, or
// systems 2 to 5.
constexpr std::uint32_t kFacingCaseTable = 0x4935AC;
constexpr std::uint32_t kFacingCases[] = {0x49357C, 0x49357C, 0x493584, 0x49358D,
                                          0x493596, 0x49359F, 0x49357C, 0x49359F};

// The box that asks whether to quit the game (Esc in space): the box, then
// its yes and no buttons, each up and pressed.
constexpr DataText kConfirmBundleName[] = {{0x4FD419, "CONFIRM.BND"}};
constexpr std::uint8_t kConfirmButtonColours[] = {44, 45, 46, 47};

// The picture blits' clip rectangle of the game's data: the whole screen,
// so that the pictures drawn clipped (the box's, the game menu's) appear.
constexpr std::int16_t kScreenRight = 639, kScreenBottom = 479;

void lay_out_blit_clip() {
  kBlitClip.x_max().set(kScreenRight);
  kBlitClip.y_max().set(kScreenBottom);
}

Bytes confirm_bundle() {
  std::vector<Bytes> pictures = {framed_picture(400, 270, 40)};
  for (const std::uint8_t colour : kConfirmButtonColours)
    pictures.push_back(framed_picture(100, 40, colour));
  return picture_bundle(pictures);
}

// The mode-9 screen's panels: the computer control's push button and the
// five panel buttons beside the leave and switch buttons, and the systems'
// gauges of panels 0 and 2 in two columns above, each position's level
// gauge (its power allotment) left of its value gauge (its target); the
// last value gauge of panel 0 a ten-step regulator.
constexpr std::int32_t kMode9ControlRow = 440;
constexpr std::int32_t kComputerControlX = 260, kFirstPanelButtonX = 320;
constexpr std::uint32_t kMode9PanelButtons = 5;
constexpr std::uint32_t kMode9PanelButtonHitRect = 40;
constexpr std::uint32_t kMode9PushButtonHitRect = 48;
constexpr std::uint32_t kPanelGaugeRanges[][2] = {{54, 69}, {0, 15}};
constexpr std::int32_t kLevelGaugeX = 260, kValueGaugeX = 440;
constexpr std::int32_t kFirstGaugeY = 40, kGaugePitch = 40;
constexpr std::uint8_t kAllotmentSlider = 0x11, kTargetSlider = 0x21;
constexpr std::uint8_t kTenStepSlider = 0x10;  // flags2
constexpr std::uint32_t kRegulatorGauge = 69;

void lay_out_mode9_panels() {
  const PanelPushButton control(PanelItemTables::mode9_toggle_item);
  place(control.rect(), kComputerControlX, kMode9ControlRow);
  place(PanelItemRect(control.address() + kMode9PushButtonHitRect), kComputerControlX,
        kMode9ControlRow);
  for (std::uint32_t panel = 0; panel < kMode9PanelButtons; ++panel) {
    const PanelViewButton button(PanelItemTables::mode9_panel_button_items +
                                 PanelViewButton::kBytes * panel);
    const std::int32_t x = kFirstPanelButtonX + kColumnPitch * static_cast<std::int32_t>(panel);
    place(button.rect(), x, kMode9ControlRow);
    place(PanelItemRect(button.address() + kMode9PanelButtonHitRect), x, kMode9ControlRow);
    button.view().set(static_cast<std::int32_t>(panel));
  }
  for (const auto& [first, last] : kPanelGaugeRanges)
    for (std::uint32_t index = first; index <= last; ++index) {
      const GaugeItem gauge = ship_system_gauge(index);
      const bool level = (index - first) % 2 == 0;
      gauge.x().set(level ? kLevelGaugeX : kValueGaugeX);
      gauge.y().set(kFirstGaugeY + kGaugePitch * static_cast<std::int32_t>((index - first) / 2));
      gauge.flags().set(level ? kAllotmentSlider : kTargetSlider);
    }
  const GaugeItem regulator = ship_system_gauge(kRegulatorGauge);
  regulator.flags().set(0);
  regulator.flags2().set(kTenStepSlider);
}

// The lamps of the systems panel 0 shows (positions 27 to 34 show systems
// 27 to 34), palette entries 1 to 8: a slider's lamp shows whether its
// system works, and blinks while the pointer rests on the slider. The last
// two are a charged system, drawing on the ship's store, and the system of
// the ten-step regulator, which regains its value step by step.
constexpr std::uint32_t kPlayerSystemTemplates = 0x562A28;
constexpr std::int32_t kFirstLampSystem = 27, kLampSystems = 8;
constexpr std::int32_t kChargedSystem = 33, kChargedCategory = 2;
constexpr std::int32_t kRegulatedSystem = 34, kRegulatedCategory = 5;

ShipSystem player_system_template(std::int32_t id) {
  return ShipSystem(kPlayerSystemTemplates + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

void lay_out_panel_systems() {
  for (std::int32_t k = 0; k < kLampSystems; ++k)
    player_system_template(kFirstLampSystem + k).lamp().set(1 + k);
  player_system_template(kChargedSystem).category().set(kChargedCategory);
  player_system_template(kRegulatedSystem).category().set(kRegulatedCategory);
}

}  // namespace

void lay_out_space_controls_data(InstallFiles& files) {
  put_texts(kBackdropName);
  files.add_resource("STARS.BG", backdrop());
  put_texts(kConfirmBundleName);
  lay_out_blit_clip();
  files.add_resource("CONFIRM.BND", confirm_bundle());
  for (std::uint32_t code = 0; code < std::size(kFacingCases); ++code)
    wr32(kFacingCaseTable + 4 * code, kFacingCases[code]);
}

void lay_out_space_controls() {
  lay_out_top_row();
  lay_out_gauges();
  lay_out_systems_view();
  lay_out_slot_view();
  lay_out_mode9_panels();
  lay_out_panel_systems();
  // The camera's routine of each shot kind, which records its own kind.
  for (std::uint32_t kind = 0; kind < kShotKinds; ++kind) {
    shot_kind_routine(kind).set(guest_address_of(kShotRoutines[kind]));
    shot_kind_recorded(kind).set(static_cast<std::int32_t>(kind));
  }
  for (const Scale& scale : kScales) {
    wrf64(scale.divisor, scale.divisor_value);
    wrf64(scale.factor, scale.factor_value);
  }
  for (const SliderScale& scale : kSliderScales) wrf64(scale.address, scale.value);
  wrf64(kCountdownStepUnits, kCountdownStepValue);
}
