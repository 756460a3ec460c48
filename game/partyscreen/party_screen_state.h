// The party screen of game mode 1: its fixed guest globals, the four slot
// records and four sound records of the game's data, and the object ids that
// the screen treats apart. The runner sets up and tears down what it
// depends on; the controls, pools, list operations and preset read and
// write the rest.
#pragma once

#include <cstdint>
#include <functional>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_record.h"

// `Mode1Slot` (32 bytes): one of the four places in the upper area where a
// chosen walker stands. +0 to +16 come with the game's data.
class Mode1Slot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 32;
  static constexpr std::uint32_t kCount = 4;
  static constexpr std::int32_t kEmpty = -1;
  using GuestRecord::GuestRecord;

  // Left and top of the slot's press area.
  constexpr GuestField<std::int32_t> area_x() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> area_y() const { return field<std::int32_t>(4); }
  // Where the walker stands, and its 8.8 scale.
  constexpr GuestField<std::int32_t> stand_x() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> stand_y() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::uint32_t> scale() const { return field<std::uint32_t>(16); }
  // The walker standing in the slot, and the one leaving it (kEmpty: none).
  constexpr GuestField<std::int32_t> walker() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> leaving_walker() const { return field<std::int32_t>(24); }
  // The walker's sprite, 0 for none.
  constexpr GuestField<std::uint32_t> sprite() const { return field<std::uint32_t>(28); }
};

// `Mode1SoundSlot` (12 bytes): a sound of the screen, loaded while it runs.
class Mode1SoundSlot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  static constexpr std::uint32_t kCount = 4;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> name() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::int8_t> load_value() const { return field<std::int8_t>(4); }
  // The loaded `SoundEntry`, 0 when not loaded.
  constexpr GuestField<std::uint32_t> entry() const { return field<std::uint32_t>(8); }
};

// What the sound slots are for: the slide of the view switch, the door's
// opening and closing, the strip's closing animation.
inline constexpr std::uint32_t kMode1SlideSound = 0;
inline constexpr std::uint32_t kMode1ExitSound = 3;

// The end mark of the id lists of the preset table.
inline constexpr std::int32_t kEndOfIds = -1;

// Objects the screen treats apart: the item that goes with walker 5 unless
// the player moved it, the two standard items, the item added to every
// confirmed choice, and the item offered only where the location's object
// table allows it.
inline constexpr std::int32_t kWatchedItemA = 0x7004;
inline constexpr std::int32_t kWatchedItemB = 0x7000;
inline constexpr std::int32_t kStandardItem = 0x7001;
inline constexpr std::int32_t kPanelOnlyItem = 0x7002;
inline constexpr std::int32_t kOptionalItem = 0x7003;
// The walker that brings the two watched items along.
inline constexpr std::int32_t kItemBearerWalker = 5;

// Location kinds with a meaning of their own here.
inline constexpr std::int32_t kNoPresetKind = 0;
inline constexpr std::int32_t kUnsetKind = -1;
inline constexpr std::int32_t kWithoutOptionalItemKind = 3;
inline constexpr std::int32_t kUnseenKind = 6;

// The ends of the screen: the choice confirmed; and the preset's answer for
// a location that has none.
inline constexpr std::int32_t kMode1Confirmed = 11;
inline constexpr std::int32_t kMode1NoPreset = 1;

// The slide: the vertical slider's column and first row, the horizontal
// slider's row.
inline constexpr std::int32_t kVerticalX = 235;
inline constexpr std::int32_t kVerticalStartY = 297;
inline constexpr std::int32_t kHorizontalY = 414;

// The focus of the panel's lists: the item pool's column, the walker pool's.
inline constexpr std::int32_t kItemPoolFocus = 50;
inline constexpr std::int32_t kWalkerPoolFocus = 267;

// A rectangle of the screen, its corners inclusive; and the area of the
// panel's two pool columns, which the panel draws and drags drop on.
struct PartyRect {
  std::int32_t x0, y0, x1, y1;
};
inline constexpr PartyRect kPartyPoolsArea = {50, 300, 417, 414};

// The rows of each pool that the panel shows.
inline constexpr std::int32_t kPartyPoolRows = 5;

inline constexpr std::uint32_t kPartyBusyCursorOn = 1;
inline constexpr std::uint32_t kPartyBusyCursorOff = 0;

// The standing sequence of a walker sprite.
inline constexpr std::int32_t kWalkerStandingSequence = 24;

// The option of how much the player does: 0 the preset is shown, 1 the
// player gets the dialog after it, 2 the dialog without it.
inline constexpr std::uint32_t kPartyOption = 0x58955C;

// Where a pressed object comes from.
enum class PressSource : std::uint8_t { walker_pool = 0, item_pool = 1, slot = 2, strip = 3 };

// No press pending, no time of a last press.
inline constexpr std::int32_t kNoPress = -1;
inline constexpr std::uint32_t kNoPressPoint = 0xFFFFFFFF;

class Mode1ScreenState;
using PartyState = Mode1ScreenState;

class Mode1ScreenState {
 public:
  // The game's initialised data.
  static constexpr std::uint32_t kSlots = 0x560F6C;
  static Mode1Slot slot(std::uint32_t s) { return Mode1Slot(kSlots + Mode1Slot::kBytes * s); }
  // Row k (k the location kind, from 1): walker ids ended by -1 in its first
  // 20 bytes, at +20 a pointer to item ids ended by -1.
  static constexpr std::uint32_t kPresetTable = 0x561184;
  static constexpr std::uint32_t kPresetRowBytes = 24;
  static constexpr std::uint32_t kPresetItems = 20;
  static constexpr std::uint32_t kPresetRowWalkers = 5;
  static constexpr std::uint32_t kStripCellX = 0x561298;  // 10 x i32
  // By location kind: {horizontal target, vertical target} as 16-bit words;
  // the vertical word of kind 0 stands for no destination.
  static constexpr std::uint32_t kSlideTargets = 0x5612C0;
  static constexpr std::uint32_t kSounds = 0x5612E4;
  static Mode1SoundSlot sound(std::uint32_t i) {
    return Mode1SoundSlot(kSounds + Mode1SoundSlot::kBytes * i);
  }
  static constexpr GuestField<std::int32_t> door_state{0x561314};
  static constexpr GuestField<std::int32_t> list_focus{0x561318};
  static constexpr GuestField<std::int32_t> drag_index{0x56131C};
  static constexpr GuestField<std::int32_t> view{0x561320};
  // A resource name pointer for each walker id.
  static constexpr std::uint32_t kWalkerSpriteNames = 0x561324;

  // The zero-initialised data.
  // Where the scene control was pressed, x and y as two 16-bit words (-1:
  // no press).
  static constexpr GuestField<std::uint32_t> scene_press{0x6109DC};
  static constexpr GuestField<std::int16_t> scene_press_y{0x6109DE};
  static constexpr GuestField<std::uint32_t> bundle{0x610A20};
  // The slider sprites: the gate whose visibility lets the slide run, the
  // horizontal slider, the vertical slider and the destination marker.
  static constexpr GuestField<std::uint32_t> gate_sprite{0x610A24};
  static constexpr GuestField<std::uint32_t> horizontal_slider{0x610A28};
  static constexpr GuestField<std::uint32_t> standing_sprite{0x610A2C};
  static constexpr GuestField<std::uint32_t> door_sprite{0x610A30};
  static constexpr GuestField<std::uint32_t> vertical_slider{0x610A34};
  static constexpr GuestField<std::uint32_t> marker_sprite{0x610A38};
  static constexpr GuestField<std::uint32_t> shown_pool_sprite{0x610A3C};
  static constexpr GuestField<std::int32_t> preset_active{0x610A40};
  // The view switch controls of view 0 and view 1.
  static constexpr GuestField<std::uint32_t> switch_to_0{0x610A44};
  static constexpr GuestField<std::uint32_t> switch_to_1{0x610A48};
  static constexpr GuestField<std::uint32_t> panel_control{0x610A4C};
  static constexpr GuestField<std::uint32_t> strip_control{0x610A50};
  static constexpr GuestField<std::uint32_t> up_button{0x610A54};
  static constexpr GuestField<std::uint32_t> down_button{0x610A58};
  static constexpr GuestField<std::uint32_t> strip_left_button{0x610A5C};
  static constexpr GuestField<std::uint32_t> strip_right_button{0x610A60};
  // The slide: each slider's position and target, and whether it arrived.
  static constexpr GuestField<std::int32_t> vertical_y{0x610A64};
  static constexpr GuestField<std::int32_t> vertical_target{0x610A68};
  static constexpr GuestField<std::int32_t> horizontal_x{0x610A6C};
  static constexpr GuestField<std::int32_t> horizontal_target{0x610A70};
  static constexpr GuestField<std::int32_t> vertical_arrived{0x610A74};
  static constexpr GuestField<std::int32_t> horizontal_arrived{0x610A78};
  // The four object lists with their counts and rows.
  static constexpr GuestField<std::uint32_t> walker_pool{0x610A80};
  static constexpr GuestField<std::int32_t> walker_first_row{0x610A84};
  static constexpr GuestField<std::int32_t> walker_selected_row{0x610A88};
  static constexpr GuestField<std::int32_t> walker_count{0x610A8C};
  static constexpr GuestField<std::uint32_t> item_pool{0x610A90};
  static constexpr GuestField<std::int32_t> item_count{0x610A94};
  static constexpr GuestField<std::int32_t> item_first_row{0x610A98};
  static constexpr GuestField<std::int32_t> item_selected_row{0x610A9C};
  static constexpr GuestField<std::int32_t> chosen_first_cell{0x610AA0};
  static constexpr GuestField<std::int32_t> chosen_count{0x610AA4};
  static constexpr GuestField<std::uint32_t> item_chosen{0x610AA8};
  static constexpr GuestField<std::uint32_t> walker_chosen{0x610AAC};
  // What a press picked up for dragging: its source (a PressSource), and the
  // pointer at the press, x and y as two 16-bit words (x -1: none).
  static constexpr GuestField<std::uint8_t> drag_source{0x610AB0};
  static constexpr GuestField<std::uint32_t> drag_start{0x610AB2};
  static constexpr GuestField<std::int16_t> drag_start_x{0x610AB2};
  static constexpr GuestField<std::int16_t> drag_start_y{0x610AB4};
  // 1 once the pointer shows the pressed object's picture.
  static constexpr GuestField<std::int32_t> drag_picture_made{0x610A7C};
  // Whether the player moved object kWatchedItemA, kWatchedItemB.
  static constexpr GuestField<std::int32_t> watched_a_moved{0x610AB8};
  static constexpr GuestField<std::int32_t> watched_b_moved{0x610ABC};
  // The last presses on the item pool, walker pool, slots and strip.
  static constexpr GuestField<std::int32_t> item_pool_click{0x610AC0};
  static constexpr GuestField<std::int32_t> walker_pool_click{0x610AC4};
  static constexpr GuestField<std::int32_t> slot_click{0x610AC8};
  static constexpr GuestField<std::int32_t> strip_click{0x610ACC};
  static constexpr GuestField<std::int32_t> next_slide_time{0x610AD0};
};

// The location record's lists that the screen works on: the walkers
// offered, the walkers placed, the items chosen and the items offered.
inline constexpr std::uint32_t kLocationWalkers = location_list(LocationList::global);
inline constexpr std::uint32_t kLocationPlacedWalkers = location_list(LocationList::placed);
inline constexpr std::uint32_t kLocationChosenItems = location_list(LocationList::carried);
inline constexpr std::uint32_t kLocationItems = location_list(LocationList::scene_112);
// The kind of the location being entered, which chooses its preset row and
// slide target.
inline constexpr std::uint32_t kLocationKind = kLocationDestination;
// The rating of the choice, for the readers of the location record.
inline constexpr std::uint32_t kLocationRating = kLocationTextValue;

std::int32_t party_location_kind();

// Visits the walker ids of the location kind's preset row in order, with
// their index, up to its end mark (at most four ids and the mark) or until
// the visit answers false.
void for_each_preset_walker(std::int32_t kind,
                            const std::function<bool(std::uint32_t, std::int32_t)>& visit);
// The preset row's list of item ids, ended by -1 (0 for none).
std::uint32_t preset_items(std::int32_t kind);

// A block for a record of the screen's own; when none can be had, the game
// ends as out of memory for a screen, in the name of `caller`.
std::uint32_t party_screen_block(GameFn caller, std::uint32_t bytes);

// Asks for the panel with its pool lists to be drawn again in the next pass
// (nothing while the screen has no panel, as at a location that is not
// shown).
void ask_party_panel_redraw();

// Puts the screen's sprite kept in `sprite` at (x, y), when it could be made.
void place_party_sprite(GuestField<std::uint32_t> sprite, std::int32_t x, std::int32_t y);

// A handler entry of the screen's own on the guest stack, with the caller
// value, for handing a handler what the dialog loop would.
class PartyHandlerEntry {
 public:
  explicit PartyHandlerEntry(std::uint32_t caller_value);
  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};
