/*
 * Runs the ship view's loop from opening to closing in one `ShipViewScreen` object. `run` sets the
 * screen up once and then makes passes, each of which waits for the clock, redraws the window,
 * takes one reading of the mouse and one key, and turns the ship. The viewed ship's index and the
 * settings live in game memory, where the click and button handlers called from here can reach
 * them too; angles, markers and points belong to the object. The window's layout must be in place
 * beforehand, which `run_ship_view` ensures by calling the setup first.
 */
#include "game/space/shipview/ship_view_screen.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/planets/library_chop.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/render3d/face_drawing.h"
#include "game/render3d/maths_data.h"
#include "game/shell/menu_controls.h"
#include "game/space/keys/command_keys.h"
#include "game/space/keys/ship_view_key_table.h"
#include "game/space/scene/display_view.h"
#include "game/space/shipview/ship_view_settings.h"
#include "game/space/shipview/ship_view_state.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Constants of the game's data: the camera's distance from the ship in ship
// sizes on entry and after Tab, the clock units per frame time and the turn
// per frame time.
constexpr std::uint32_t kEntryDistance = 0x4FD4BD;
constexpr std::uint32_t kTabDistance = 0x4FD538;
// This and the turn are read as 32-bit floats, unlike the two distances, which are doubles.
constexpr std::uint32_t kClockPerFrameTime = 0x4FD4EE;
constexpr std::uint32_t kTurnPerFrameTime = 0x4FD540;

// A pass counts from 1 up to one second of clock.
constexpr std::int32_t kFewestElapsed = 1, kMostElapsed = 291;

constexpr std::uint32_t kPointColour = 135;
constexpr std::uint32_t kPointCount = 80;

// The shading names as the screen opens: one per choice and one for flags
// of none of them.
constexpr std::uint32_t kEntryShadingNames[] = {0x4FD4C5, 0x4FD4CA, 0x4FD4D1};
constexpr std::uint32_t kUnknownShadingName = 0x4FD4D5;
constexpr std::int32_t kShadingNameX = 438, kShadingNameY = 300;
constexpr std::int32_t kSelectorMarkLeft = 410, kSelectorMarkTop = 281;
constexpr std::int32_t kSelectorMarkRight = 538, kSelectorMarkBottom = 311;

// The markers slide along these tracks, moving at random intervals and
// turning round at random times.
struct MarkerTrack {
  // Both ends are positions the marker may take.
  std::int32_t low, high;
  std::uint32_t picture;  // item of the mode-7 screen's bundle
};
constexpr MarkerTrack kHorizontalTrack{407, 539, 135};
constexpr MarkerTrack kVerticalTrack{136, 261, 133};
constexpr std::int32_t kHorizontalMarkerY = 261, kVerticalMarkerX = 542;
constexpr std::uint32_t kMoveInterval = 72, kTurnInterval = 1164;
constexpr std::uint32_t kTurnDraw = 100;
constexpr std::int32_t kForwardDraws = 50;
constexpr std::int32_t kMarkerStep = 2;

// The extra ship of the typed code.
constexpr std::uint32_t kExtraShipPlace = 5000;
constexpr std::int32_t kCodeShipKind = 10;
constexpr std::uint32_t kExtraShipFlags = 0x5000;
constexpr std::uint32_t kExtraShipName = 0x4FD544;
constexpr std::uint8_t kFirstExtraShipLetter = 0x42;
constexpr std::int32_t kLetteredCodes = 8;
constexpr std::int32_t kNoCodeChosen = -1;
constexpr std::int32_t kExtraShipsOption = 1;
constexpr std::uint32_t kFirstSlotMessage = 0x4FD54B;
constexpr std::uint32_t kSeventhSlotMessages[] = {0x4FD56B, 0x4FD586};
constexpr std::uint32_t kSeventhSlot = 6;

// A ship whose fade has reached this shows its faces whole again once
// viewed.
constexpr std::int32_t kFadedFaces = 8192;

// `step` starts at 1 or -1 and becomes `kMarkerStep` or its negative at the first turn. Both times
// are game clock values.
struct Marker {
  std::int32_t position;
  std::int32_t step;
  std::int32_t move_time = 0;
  std::int32_t turn_time = 0;
};

std::int32_t random_below_or_at(std::uint32_t n) {
  return static_cast<std::int32_t>(game_call<GameFn::random_range>(n));
}

class ShipViewScreen {
 public:
  // Relies on `mouse_frame_` being declared ahead of `mouse_`: members are built in that order, so
  // the frame has its address by the time it is used here.
  ShipViewScreen() : mouse_(mouse_frame_.address()) {}

  void run() {
    enter();
    do {
      wait_for_clock();
      pass();
    } while (!done_);
  }

 private:
  // Looked up anew from the index on each call, so a change of index takes effect at once.
  ShipRecord viewed_ship() const { return ShipRecord(ships_.ship(viewed_index()).get()); }
  std::uint32_t viewed_index() const { return static_cast<std::uint32_t>(kViewedShipIndex.get()); }
  std::uint32_t viewed_object() const { return viewed_ship().object_pointer().get(); }

  void enter() {
    // Must come first, since `viewed_ship` goes by this index.
    kViewedShipIndex.set(0);
    // This and the key table are copied before the screen can change them; Esc goes back through
    // `restore_keys_and_shading`.
    kShadingOnEntry.set(ship_shading(viewed_ship()).get());
    game_call<GameFn::memcpy>(kCommandKeysOnEntry, command_key(0).address(), kCommandKeyTableBytes);
    show_ship(rdf64(kEntryDistance));
    scatter_points();
    ShipViewSettings::detail.set(static_cast<std::uint32_t>(kViewDetailLevel.get()));
    // The game keeps a flag for points switched off, the setting one for points switched on, hence
    // the inversion.
    ShipViewSettings::points.set(kBackdropPointsOff.get() == 0 ? 1 : 0);
    ShipViewSettings::shading.set(kShipShadingFlags.get());
    ShipViewSettings::marker.set(kSelectedShipMarker.get());
    draw_settings();
    // Read last, so the time spent on setting up does not count in the first pass.
    last_clock_ = game_clock();
  }

  // The points are drawn at random once and then stay fixed on the screen while the ship turns.
  void scatter_points() {
    const SpaceViewLayout window = kSpaceViewLayout;
    for (std::uint32_t& point : points_) {
      const std::int32_t x = random_below_or_at(static_cast<std::uint32_t>(window.width().get()));
      const std::int32_t y = random_below_or_at(static_cast<std::uint32_t>(window.height().get()));
      // Packs x into the upper 16 bits and y into the lower: x = 300 and y = 200 give 300 * 65536
      // + 200 = 19661000. `pass` takes them apart again.
      point = (static_cast<std::uint32_t>(x + kViewWindowLeft) << 16) +
              static_cast<std::uint32_t>(y + kViewWindowTop);
    }
  }

  void draw_settings() const {
    const std::uint32_t entry_shading = kShadingOnEntry.get();
    const std::int32_t choice = shading_choice_of(entry_shading);
    kShadingChoice.set(choice);
    // Turning the choice back into flags shows whether it really stands for the entry flags; if
    // not, the unknown name is drawn, though `kShadingChoice` still holds the choice.
    const bool known = shading_choice_flags(choice) == entry_shading;
    game_call<GameFn::draw_text_alt_entry>(
        kShadingNameX, kShadingNameY, known ? kEntryShadingNames[choice] : kUnknownShadingName);
    game_call<GameFn::ship_view_draw_shading_text>();
    game_call<GameFn::mark_rect_dirty>(kSelectorMarkLeft, kSelectorMarkTop, kSelectorMarkRight,
                                       kSelectorMarkBottom);
    draw_switches_as_opened();
  }

  // The ship stands at the origin with the current angles; the camera looks
  // at it from `distance` ship sizes above.
  void show_ship(double distance) const {
    const std::uint32_t object = viewed_object();
    // Room for three floats, used twice: first as the zero vector that places the object, then as
    // the camera's position.
    GuestFrame vector(12);
    for (std::uint32_t axis = 0; axis < 3; ++axis) wrf32(vector.address() + 4 * axis, 0.0f);
    game_call<GameFn::vec3_to_view_axes>(object, vector.address());
    game_call<GameFn::set_object_angles>(object, angles_[0], angles_[1], angles_[2]);
    const Object3D placed(object);
    wrf32(vector.address(), placed.position().x().get());
    // The camera differs from the ship in y alone. For a ship at y = 0 with size 50 and a distance
    // of 3 it stands at y = -150.
    wrf32(vector.address() + 4,
          static_cast<float>(static_cast<long double>(placed.position().y().get()) -
                             static_cast<long double>(viewed_ship().size().get()) * distance));
    wrf32(vector.address() + 8, placed.position().z().get());
    game_call<GameFn::set_camera_position>(vector.address());
    game_call<GameFn::set_camera_angles>(0, 0, 0);
  }

  // A pass runs only once the game clock has moved: the loop is not paced
  // by the host, and a pass counts at least one clock unit.
  void wait_for_clock() const {
    // The clock is tested again after the poll, so a pass does not sleep when the clock moved
    // meanwhile.
    while (game_clock() == last_clock_) {
      rt_poll_if_requested();
      if (game_clock() == last_clock_) rt_pacing_sleep();
    }
  }

  void pass() {
    const std::int32_t elapsed = advance_time();
    game_call<GameFn::fill_screen_rect>(kViewWindowLeft, kViewWindowTop, kViewWindowRight,
                                        kViewWindowBottom, kViewWindowColour);
    game_call<GameFn::mark_rect_dirty>(kViewWindowLeft, kViewWindowTop, kViewWindowRight,
                                       kViewWindowBottom);
    // Points and markers are drawn ahead of the ship, so the ship covers them where they overlap.
    if (ShipViewSettings::points.get() != 0)
      for (const std::uint32_t point : points_)
        game_call<GameFn::put_pixel_clipped>(point >> 16, point & 0xFFFF, kPointColour);
    if (ShipViewSettings::marker.get() != 0) step_markers();
    game_call_named_entry<GameFn::N_hr_begin>();
    // Held in a local so that applying and restoring the face state concern the same ship. The two
    // calls must stay paired around the drawing.
    const std::uint32_t ship = viewed_ship().address();
    game_call<GameFn::ship_apply_face_state>(ship);
    game_call<GameFn::draw_object_3d>(viewed_object());
    game_call<GameFn::ship_restore_face_state>(ship);
    game_call<GameFn::upscale_3d_view_entry>();
    game_call<GameFn::mouse_input_read>(mouse_.address());
    key_table_blink(keys_);
    if (mouse_.active().get() != 0) click();
    take_key();
    // Comes after the keys, so the new angles show in the next pass; a ship just chosen with Tab
    // starts from angles of 0 and gets its first turn here.
    turn(elapsed);
    game_call_named_entry<GameFn::N_hr_flush>();
    game_call<GameFn::sound_service_queues>();
    add_extra_ship();
  }

  // The clock units since the last pass, between one second's worth.
  std::int32_t advance_time() {
    const std::uint32_t now = game_clock();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
    // units.
    const auto elapsed = static_cast<std::int32_t>(now - last_clock_);
    last_clock_ = now;
    // A clock that was set back gives a negative difference and counts as 1; a long stall of 500
    // units counts as 291, which keeps the ship from jumping.
    return elapsed < kFewestElapsed ? kFewestElapsed
           : elapsed > kMostElapsed ? kMostElapsed
                                    : elapsed;
  }

  void turn(std::int32_t elapsed) {
    const float frame_time = static_cast<float>(
        static_cast<long double>(elapsed) / static_cast<long double>(rdf32(kClockPerFrameTime)));
    const long double turn =
        static_cast<long double>(frame_time) * static_cast<long double>(rdf32(kTurnPerFrameTime));
    // All three angles advance by the same whole number of units. The sum is formed unsigned,
    // where overflow is defined to wrap.
    for (std::int32_t& angle : angles_)
      angle = masked_angle(static_cast<std::int32_t>(
          static_cast<std::uint32_t>(angle) + static_cast<std::uint32_t>(chop_to_int32(turn))));
    game_call<GameFn::set_object_angles>(viewed_object(), angles_[0], angles_[1], angles_[2]);
  }

  // Each marker is drawn before it moves, so a new position shows in the next pass. The order of
  // these calls also fixes the order in which they draw random numbers.
  void step_markers() {
    game_call<GameFn::draw_picture_clipped>(horizontal_.position, kHorizontalMarkerY,
                                            mode7_picture(kHorizontalTrack.picture));
    move_marker(horizontal_, kHorizontalTrack);
    game_call<GameFn::draw_picture_clipped>(kVerticalMarkerX, vertical_.position,
                                            mode7_picture(kVerticalTrack.picture));
    move_marker(vertical_, kVerticalTrack);
    turn_marker(horizontal_);
    turn_marker(vertical_);
  }

  static void move_marker(Marker& marker, const MarkerTrack& track) {
    if (!game_clock_passed(marker.move_time)) return;
    marker.move_time = game_clock_after(random_below_or_at(kMoveInterval));
    marker.position += marker.step;
    // A step from 538 to 540 on the horizontal track is pulled back to 539. The marker then waits
    // at the end until `turn_marker` gives it the other direction.
    if (marker.position < track.low) marker.position = track.low;
    if (marker.position > track.high) marker.position = track.high;
  }

  static void turn_marker(Marker& marker) {
    if (!game_clock_passed(marker.turn_time)) return;
    // A draw of 50 or less means forward, a higher one backward. The new direction may be the same
    // as the old.
    marker.step = random_below_or_at(kTurnDraw) <= kForwardDraws ? kMarkerStep : -kMarkerStep;
    marker.turn_time = game_clock_after(random_below_or_at(kTurnInterval));
  }

  void click() {
    key_table_click(keys_, mouse_.x().get(), mouse_.y().get());
    game_call<GameFn::ship_view_handle_settings_click>(mouse_.address());
    // The answer is in the low byte alone, so the rest of the word is masked off. A closing button
    // does not cut the pass short: the key, the turn and the sounds still follow.
    done_ = (game_call<GameFn::ship_view_handle_buttons>(mouse_.address()) & 0xFF) != 0;
  }

  // Keys go to the capture while it is on; Esc and Tab are the screen's own
  // and, like the table's keys, are acted on only past the hold-off time.
  void take_key() {
    const std::uint32_t key =
        game_call<GameFn::key_event_next>(game_call<GameFn::key_poll_record>());
    const bool screen_key = key == kKeyEscape || key == kKeyTab;
    // During a capture even Esc and Tab go to the key table, so they neither close the screen nor
    // change the ship.
    if (!screen_key || keys_.capture_time != 0) {
      key_table_key(keys_, key);
      return;
    }
    if (!game_clock_passed(keys_.hold_off_time)) return;
    if (key == kKeyEscape) {
      done_ = true;
      restore_keys_and_shading();
    } else {
      show_next_ship();
    }
  }

  void show_next_ship() {
    angles_ = {0, 0, 0};
    const std::uint32_t next = viewed_index() + 1;
    // Goes round to the first ship: with three ships to walk, index 2 is followed by 0.
    kViewedShipIndex.set(next >= ships_.ships_to_walk() ? 0 : static_cast<std::int32_t>(next));
    const ShipRecord ship = viewed_ship();
    // The next ship takes over the current shading setting, so the choice follows the viewer from
    // ship to ship.
    ship_shading(ship).set(ShipViewSettings::shading.get());
    if (ship.fade_level().get() >= kFadedFaces) show_faces_whole(ship);
    show_ship(rdf64(kTabDistance));
    // Tab also acts as a cursor-down key in the key table.
    key_table_key(keys_, kKeyCursorDown);
  }

  static void show_faces_whole(const ShipRecord& ship) {
    const std::uint32_t object = ship.object_pointer().get();
    // Takes the model from the first entry of the object's table; the change is made in that
    // model's face entries, not in the ship record.
    const Model model(ModelListEntry(Object3D(object).lod_table().get()).model().get());
    const std::uint32_t faces = model.texture_entries().get();
    // Without this test the loop would write to addresses counted from 0.
    if (faces == 0) return;
    for (std::int32_t i = 0; i < ship.model_part_count().get(); ++i)
      FaceMaterial(faces + TextureEntry::kBytes * static_cast<std::uint32_t>(i))
          .translucency()
          .set(kFadedFaces);
  }

  void add_extra_ship() const {
    if (kSecondCodeWordTyped.get() == 0) return;
    // Cleared before the conditions are tested, so a typed code that is refused is used up and not
    // tried again in the next pass.
    kSecondCodeWordTyped.set(0);
    const std::int32_t code = kChosenSecondCodeWord.get();
    // A letter already set, a full list or another menu setting all prevent the extra ship.
    if (code == kNoCodeChosen || kExtraShipLetter.get() != 0 ||
        rds32(kMenuLevelSetting) != kExtraShipsOption ||
        ships_.count().get() >= ShipList::kShipSlots)
      return;
    GuestFrame place(12);
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      wrf32(place.address() + 4 * axis, static_cast<float>(random_below_or_at(kExtraShipPlace)));
    // Codes 0 to 7 give 0x42 to 0x49, so code 2 gives 0x44; any other code leaves the letter at 0.
    kExtraShipLetter.set(code >= 0 && code < kLetteredCodes
                             ? static_cast<std::uint8_t>(kFirstExtraShipLetter + (code & 0xFF))
                             : 0);
    // The new ship takes the slot just past the last one. The count already includes that slot
    // while `ship_create` runs, but its pointer is stored only afterwards.
    const std::uint32_t index = ships_.count().get();
    ships_.count().set(index + 1);
    const std::uint32_t ship =
        game_call<GameFn::ship_create>(kCodeShipKind, kExtraShipFlags, kExtraShipName, index);
    ships_.ship(index).set(ship);
    if (index == 0) game_call_named_entry<GameFn::N_dbg_msg>(0u, kFirstSlotMessage);
    if (index == kSeventhSlot)
      for (const std::uint32_t message : kSeventhSlotMessages)
        game_call_named_entry<GameFn::N_dbg_msg>(kSeventhSlot, message);
    game_call<GameFn::ship_set_position>(ship, place.address());
  }

  // The list's address is read once, when the screen object is built; the count and the slots are
  // read from game memory at each use.
  const ShipList ships_{kShipListPointer.get()};
  GuestFrame mouse_frame_{kMouseInputBytes};
  MouseInput mouse_;
  KeyTableState keys_;
  std::array<std::int32_t, 3> angles_{};
  std::array<std::uint32_t, kPointCount> points_{};
  Marker horizontal_{439, 1};
  Marker vertical_{168, -1};
  std::uint32_t last_clock_ = 0;
  bool done_ = false;
};

}  // namespace

// The temporary lives until `run` returns, so nothing of its state carries over to the next
// opening.
void ship_view_screen() { ShipViewScreen().run(); }
