/*
 * Keeps one panel record for the player's ship and one for the selected ship, and draws the text,
 * figures and status lights that go with them. ship_info_panels_update binds the records and
 * stores the selection; space_draw_info_panels later reads that state back through the ship list
 * and the two panel globals, so with an unbound panel it shows black lights instead. Which ship is
 * described and which is the other one swaps with the view. Formats, scales and jump tables are
 * read from the game's data at fixed guest addresses. Two further functions work out directions
 * between ships from their positions.
 */
#include "game/space/scene/ship_info_panels.h"

#include "game/binding/game_function.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/scene/status_lights.h"
#include "game/space/scene/view_readouts.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Class cases by kind, from the image's jump table.
constexpr std::uint32_t kClassCaseTable = 0x491704;
// Highest kind looked up in the class table, whose last entry read is therefore at 0x491704 + 4 *
// 9 = 0x491728.
constexpr std::uint8_t kLastClassKind = 9;
// The items of the mode-7 screen's bundle that picture each class.
struct ClassPictures {
  std::uint32_t left, right;
};
// Given to the player's panel whatever the kind of the player's ship.
constexpr ClassPictures kPlayerClassPictures{95, 96};
constexpr std::int32_t kClassSoundToStop = 7;
constexpr std::int32_t kDefaultClassSound = 0x46;
constexpr std::uint8_t kAlwaysQueued = 0;
constexpr std::int32_t kSelectedInfoView = 5;

// The field holds the address of the name, so callers pass its get() on as text, while
// kUnknownClassName is itself the address of a text. Kind 3 is looked up at 0x567EF0 + 12 =
// 0x567EFC.
constexpr GuestField<std::uint32_t> class_name(std::uint32_t kind) {
  return GuestField<std::uint32_t>(0x567EF0 + 4 * kind);
}
// The name of kinds 0 and 4 while the scene flag is clear.
constexpr std::uint32_t kUnknownClassName = 0x4FC70C;

// The facing system by direction code, from the image's jump table.
constexpr std::uint32_t kFacingCaseTable = 0x4935AC;
constexpr std::int32_t kDirectionCodeCount = 8;
// Facing indices from 0 to 5 have a system record to draw; describe_selected leaves the line blank
// for others.
constexpr std::int32_t kFacingSystems = 6;

// The selected ship's system line.
constexpr std::int32_t kSystemLineLeft = 258;
constexpr std::int32_t kSystemLineTop = 422;
constexpr std::int32_t kSystemLineRight = 380;
constexpr std::int32_t kSystemLineBottom = 430;
constexpr std::int32_t kSystemNameX = 234;
constexpr std::int32_t kSystemValueX = 320;
constexpr std::uint32_t kFacingNameFormat = 0x4FC719;
constexpr std::uint32_t kFacingValueFormat = 0x4FC71C;
constexpr std::uint32_t kFacingValueDivisor = 0x4FC72A;
// Lights 9 and 10 go dark while the player's flag bit says so.
constexpr std::uint8_t kDarkLightsFlag = 0x01;
// Tested in byte 2 of the player's flags, not in byte 3 where kDarkLightsFlag is; while it is set
// the selected ship is not described.
constexpr std::uint8_t kNoDescriptionFlag = 0x80;

// The figures about the two ships: formats, labels and scales in the data.
constexpr std::uint32_t kDistanceFormat = 0x4FC732;
constexpr std::uint32_t kDistanceLabel = 0x4FC735;
// A 32-bit real that ends where kSpeedFormat begins (0x4FC743 + 4 = 0x4FC747), so it must be read
// with rdf32; the divisors are 64-bit and need rdf64.
constexpr std::uint32_t kDistanceScale = 0x4FC743;
constexpr std::uint32_t kHeadingFormat = 0x4FC738;
constexpr std::uint32_t kHeadingLabel = 0x4FC73C;
constexpr std::uint32_t kPitchFormat = 0x4FC73F;
constexpr std::uint32_t kSpeedFormat = 0x4FC747;
constexpr std::uint32_t kSpeedDivisor = 0x4FC758;
constexpr std::uint32_t kDescribedValueFormat = 0x4FC74D;
constexpr std::uint32_t kDescribedValueLabels[] = {0x4FC752, 0x4FC754, 0x4FC756};
constexpr std::uint8_t kFigureColour = 0xA9;
constexpr std::uint32_t kClassNameColour = 0;

// A full turn in the game's angle units. Adding it once brings a negative angle into range: -1
// becomes 16383.
constexpr std::uint32_t kBearingTurn = 16384;

// Items 5, 6 and 7 take the distance, heading and speed, and item 8 the class name.
std::uint32_t info_item(std::uint32_t index) {
  return kReadoutItems + PanelTextItem::kBytes * index;
}

void set_class_pictures(const ShipInfoPanel& panel, const ClassPictures& chosen) {
  panel.left_bitmap().set(mode7_picture(chosen.left));
  panel.right_bitmap().set(mode7_picture(chosen.right));
}

// The class sound of a case that plays its own only while the scene flag is
// set.
std::int32_t scene_flagged_sound(std::int32_t own) {
  return kSelectionCueSound.get() != 0 ? own : kDefaultClassSound;
}

// The class pictures and sound of the ship's kind; -1 when the table's
// entry left the function by a jump.
std::int32_t choose_class(const ShipInfoPanel& panel, std::uint8_t kind) {
  // A kind past the table must be caught before the lookup below. It gets no pictures, but still
  // stops the running class sound and gets the default one.
  if (kind > kLastClassKind) {
    panel.left_bitmap().set(0);
    panel.right_bitmap().set(0);
    game_call<GameFn::sound_stop_effect_group>(kClassSoundToStop);
    return kDefaultClassSound;
  }
  // Stays -1 unless one of the cases below runs, which is how the caller learns that no class was
  // chosen.
  std::int32_t sound = -1;
  // Only builds the action; the pictures change and the old sound stops when guest_switch runs the
  // chosen one. The pictures and sound number are captured by value because pick's parameters are
  // gone by then, while sound is captured by reference so that the result reaches the return
  // below. The scene_flagged_sound arguments are evaluated for each call, whichever case is taken.
  const auto pick = [&](ClassPictures chosen, std::int32_t chosen_sound) {
    return [&panel, chosen, chosen_sound, &sound] {
      set_class_pictures(panel, chosen);
      game_call<GameFn::sound_stop_effect_group>(kClassSoundToStop);
      sound = chosen_sound;
    };
  };
  // The table gives a code address, and the case with that address is the one that applies. Kind 2
  // reads the entry at 0x491704 + 8 = 0x49170C; if that holds 0x4914FA, the panel gets pictures 91
  // and 92 and sound 0x44.
  guest_switch(rd32(kClassCaseTable + 4u * kind),
               guest_case(0x491462, pick({87, 88}, scene_flagged_sound(0x41))),
               guest_case(0x4914BA, pick({85, 86}, 0x45)),
               guest_case(0x4914FA, pick({91, 92}, 0x44)),
               guest_case(0x49153A, pick({93, 94}, 0x42)),
               guest_case(0x49157A, pick({89, 90}, scene_flagged_sound(0x40))),
               guest_case(0x4915D2, pick({95, 96}, kDefaultClassSound)),
               guest_case(0x491612, pick({100, 101}, kDefaultClassSound)),
               guest_case(0x491652, pick({85, 86}, 0x43)),
               guest_case(0x491692, pick({98, 99}, kDefaultClassSound)));
  return sound;
}

// Only the low byte of the result is the answer, so the upper bits are cut off before the test.
bool info_ship_faded_out(std::uint32_t ship) {
  return static_cast<std::uint8_t>(game_call<GameFn::ship_is_faded_out>(ship)) != 0;
}

// The address checks come first because the later ones read the ship's record. The player's own
// ship passes once it has a panel and systems, even when faded out; the selected ship must also be
// visible, not removed and not held back by the player's flag. Without a player there is no flag
// to hold it back.
bool can_describe(std::int32_t which, const ShipRecord& described, std::uint32_t panel,
                  std::uint32_t player) {
  if (described.address() == 0 || panel == 0 || described.systems().get() == 0) return false;
  if (which == 0) return true;
  const bool held = player != 0 && (ShipRecord(player).flag_byte(2).get() & kNoDescriptionFlag) != 0;
  return !info_ship_faded_out(described.address()) && described.removed().get() == 0 && !held;
}

void draw_facing_system(std::uint32_t systems, std::int32_t index, std::uint32_t buffer) {
  const ShipSystem system(systems + ShipSystem::kBytes * static_cast<std::uint32_t>(index));
  // The name format gets the address of the system record itself, not a number read out of it. The
  // buffer is reused for the value, so the name has to be drawn before the next format call
  // overwrites it.
  format_readout_int(buffer, kFacingNameFormat, static_cast<std::int32_t>(system.address()));
  game_call<GameFn::draw_text_alt_entry>(kSystemNameX, kSystemLineTop, buffer);
  format_readout_real(buffer, kFacingValueFormat,
                      static_cast<long double>(system.value().get()) / rdf64(kFacingValueDivisor));
  game_call<GameFn::draw_text_alt_entry>(kSystemValueX, kSystemLineTop, buffer);
  mark_dirty(kSystemLineLeft, kSystemLineTop, kSystemLineRight, kSystemLineBottom);
}

void describe_selected(const ShipRecord& described, std::uint32_t systems, std::uint32_t pairs,
                       std::uint32_t buffer) {
  const ShipList list(kShipListPointer.get());
  const std::uint32_t player = list.player().get();
  game_call<GameFn::status_lights_other>(systems, pairs);
  // The direction is taken from the player's ship towards the described one, but the resulting
  // index picks a record among the described ship's systems.
  const auto facing = static_cast<std::int32_t>(
      game_call<GameFn::ship_facing_system>(player, described.address()));
  // Cleared before the range check, so a facing outside 0 to 5 leaves an empty line and not the
  // previous ship's system.
  fill_rect(kSystemLineLeft, kSystemLineTop, kSystemLineRight, kSystemLineBottom, 0);
  const std::uint8_t kind = described.kind().get();
  const bool unknown_class = (kind == 0 || kind == 4) && kSelectionCueSound.get() == 0;
  game_call<GameFn::readout_draw_text>(info_item(8),
                                       unknown_class ? kUnknownClassName : class_name(kind).get(),
                                       kClassNameColour);
  if (facing >= 0 && facing < kFacingSystems) draw_facing_system(systems, facing, buffer);
  // Has to follow status_lights_other, which is given the same pairs: zeroing them earlier would
  // let that call put values back. Both the condition and the level of the two lights are set to
  // zero.
  if (player != 0 && (ShipRecord(player).flag_byte(3).get() & kDarkLightsFlag) != 0) {
    for (const std::uint32_t light : {9u, 10u}) {
      const StatusPair pair(pairs + StatusPair::kBytes * light);
      pair.condition().set(0.0f);
      pair.level().set(0.0f);
    }
  }
}

// Needs both ships, as distance and speed are relative. Each text is drawn before the shared
// buffer is formatted again.
void draw_figures(const ShipRecord& described, const ShipRecord& other, std::uint32_t buffer) {
  const float distance = float_from_result(game_call<GameFn::vec3_distance>(
      described.position().address(), other.position().address()));
  // The scaled distance is cut towards zero, not rounded: 12.9 is shown as 12.
  format_readout_int(buffer, kDistanceFormat,
                     x87_truncate<std::int32_t>(static_cast<long double>(distance) *
                                                rdf32(kDistanceScale)));
  game_call<GameFn::readout_draw_text>(info_item(5), buffer, kFigureColour);
  game_call<GameFn::draw_text_alt_entry>(445, 339, kDistanceLabel);

  format_readout_int(buffer, kHeadingFormat, readout_angle(described.address(), 0));
  game_call<GameFn::readout_draw_text>(info_item(6), buffer, kFigureColour);
  game_call<GameFn::draw_text_alt_entry>(421, 395, kHeadingLabel);
  format_readout_int(buffer, kPitchFormat, readout_angle(described.address(), 1));
  game_call<GameFn::draw_text_alt_entry>(440, 395, buffer);

  // The vector functions take guest addresses, so the difference of the two motions is built in
  // guest memory and not in a local variable.
  const GuestFrame difference(Vec3f::kBytes);
  const Vec3f apart(difference.address());
  for (std::uint32_t i = 0; i < 3; ++i)
    apart.component(i).set(x87_float_difference(other.motion().component(i).get(),
                                                described.motion().component(i).get()));
  long double speed = float_from_result(game_call<GameFn::vec3_length>(apart.address()));
  // A length has no sign, so the direction comes from the two motions: the speed is shown as
  // negative when dot_product_sign returns 1.
  if (static_cast<std::int32_t>(game_call<GameFn::dot_product_sign>(
          other.motion().address(), described.motion().address())) == 1)
    speed = -speed;
  format_readout_real(buffer, kSpeedFormat, speed / rdf64(kSpeedDivisor));
  game_call<GameFn::readout_draw_text>(info_item(7), buffer, kFigureColour);

  // This is a value kept in the ship's record, not one relative to the other ship, though it
  // shares the speed's divisor.
  format_readout_real(buffer, kDescribedValueFormat,
                      static_cast<long double>(described.readout_value().get()) /
                          rdf64(kSpeedDivisor));
  game_call<GameFn::draw_text_alt_entry>(416, 451, kDescribedValueLabels[0]);
  game_call<GameFn::draw_text_alt_entry>(431, 451, kDescribedValueLabels[1]);
  game_call<GameFn::draw_text_alt_entry>(440, 451, buffer);
  game_call<GameFn::draw_text_alt_entry>(459, 451, kDescribedValueLabels[2]);
  // Being part of the figures, the message panel is drawn here only when there is another ship.
  game_call<GameFn::message_panel_draw>(described.scene_index().get());
}

}  // namespace

// Runs in two stages: the player's panel is refreshed on each call, even with ship 0, and only a
// ship that passes the checks in the middle changes the selection.
void ship_info_panels_update(std::uint32_t ship) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  if (kSelectedInfoPanel.get() == 0) kSelectedInfoPanel.set(screen.info_items().get());
  // The player's record directly follows the selected ship's in the screen's info items. Both
  // addresses are kept until ship_info_panels_reset clears them.
  if (kPlayerInfoPanel.get() == 0)
    kPlayerInfoPanel.set(screen.info_items().get() + ShipInfoPanel::kBytes);
  const ShipList list(kShipListPointer.get());
  const ShipInfoPanel player_panel(kPlayerInfoPanel.get());
  player_panel.ship().set(list.player().get());
  set_class_pictures(player_panel, kPlayerClassPictures);

  // An early return leaves the previous selection, target and pictures as they were. The zero test
  // must come first, since the later ones use the ship's record.
  if (ship == 0 || info_ship_faded_out(ship) || kSelectedInfoPanel.get() == 0 ||
      ShipRecord(ship).systems().get() == 0)
    return;
  const ShipInfoPanel panel(kSelectedInfoPanel.get());
  panel.ship().set(ship);
  list.selected().set(ship);
  ShipRecord(list.player().get()).target().set(ship);
  const std::int32_t sound = choose_class(panel, ShipRecord(ship).kind().get());
  // By now the ship is already selected and targeted; without a chosen class only the sound and
  // the redraw are skipped.
  if (sound < 0) return;
  game_call<GameFn::sound_queue_effect>(sound, kAlwaysQueued);
  // The record is up to date in any view, but its pictures are drawn at once only if view 5 of the
  // mode-7 screen is showing.
  if (SpaceFrameState::current_view.get() == kSelectedInfoView &&
      kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    game_call<GameFn::panel_draw_bitmap_pair>(panel.address());
}

// Zero makes the next update take the addresses from the mode-7 screen again. Without this,
// records of an earlier screen would stay bound, because binding happens only while the globals
// are zero.
void ship_info_panels_reset() {
  kSelectedInfoPanel.set(0);
  kPlayerInfoPanel.set(0);
}

void space_draw_info_panels(std::int32_t which) {
  if (which == kInfoPanelsEnd) {
    kStatusLightShip.set(0);
    return;
  }
  begin_readout_text();
  const ShipList list(kShipListPointer.get());
  const bool player_view = which == 0;
  // The two ships swap roles with the view: for 0 the player's ship is described against the
  // selected one, otherwise the reverse. Either may be zero; can_describe rejects a missing
  // described ship, and a missing other ship only drops the figures.
  const ShipRecord described(player_view ? list.player().get() : list.selected().get());
  const ShipRecord other(player_view ? list.selected().get() : list.player().get());
  const std::uint32_t panel = player_view ? kPlayerInfoPanel.get() : kSelectedInfoPanel.get();
  // This path must restore the text state as well, to match begin_readout_text above.
  if (!can_describe(which, described, panel, list.player().get())) {
    status_lights_black();
    game_call<GameFn::restore_text_state>();
    return;
  }
  const GuestFrame pairs(kStatusPairsBytes);
  const GuestFrame buffer(kReadoutBufferBytes);
  // Two steps: the ship's record points to its system set, and the set points to the array of
  // system records. can_describe has already ruled out a ship without a set.
  const std::uint32_t systems = ShipSystemSet(described.systems().get()).systems().get();
  if (player_view) {
    game_call<GameFn::status_lights_player>(systems, pairs.address());
    game_call<GameFn::readout_draw_text>(info_item(8), class_name(described.kind().get()).get(),
                                         kClassNameColour);
  } else {
    describe_selected(described, systems, pairs.address(), buffer.address());
  }
  if (other.address() != 0) draw_figures(described, other, buffer.address());
  game_call<GameFn::restore_text_state>();
  // Comes last because the pairs are complete only after the calls above, including the darkening
  // of lights 9 and 10 in describe_selected.
  status_lights_show(described.address(), pairs.address());
}

std::int32_t ship_facing_system(std::uint32_t ship, std::uint32_t other) {
  const auto code = static_cast<std::int32_t>(
      game_call<GameFn::ship_reference_points>(ship, ShipRecord(other).position().address()));
  // Checked before the table is read, as only codes 0 to 7 have entries; code 3, for example, is
  // read at 0x4935AC + 12 = 0x4935B8.
  if (code < 0 || code >= kDirectionCodeCount) return 0;
  std::int32_t system = 0;
  guest_switch(rd32(kFacingCaseTable + 4 * static_cast<std::uint32_t>(code)),
               guest_case(0x49357C, [&] { system = code; }),
               guest_case(0x493584, [&] { system = 2; }),
               guest_case(0x49358D, [&] { system = 3; }),
               guest_case(0x493596, [&] { system = 4; }),
               guest_case(0x49359F, [&] { system = 5; }));
  return system;
}

// Turns the offset from a to b into a's own axes and reads two angles from it: the heading in the
// level plane, and the elevation against the length within that plane.
void ship_relative_bearing(std::uint32_t a_address, std::uint32_t b_address,
                           std::uint32_t heading, std::uint32_t elevation) {
  const ShipRecord a(a_address);
  const ShipRecord b(b_address);
  const GuestFrame frame(3 * Vec3f::kBytes + Matrix3::kBytes);
  const Vec3f d(frame.address());
  const Vec3f u(frame.address() + Vec3f::kBytes);
  const Vec3f level(frame.address() + 2 * Vec3f::kBytes);
  const std::uint32_t matrix = frame.address() + 3 * Vec3f::kBytes;
  const Vec3fValue pa = a.position().get();
  const Vec3fValue pb = b.position().get();
  // The offset is put into view axes, the same change of axes that ship_set_position asks for: the
  // second and third components swap and the third is negated. If b lies (10, 20, 5) from a, d
  // becomes (10, -5, 20).
  d.x().set(x87_float_difference(pb[0], pa[0]));
  d.y().set(x87_float_difference(pa[2], pb[2]));
  d.z().set(x87_float_difference(pb[1], pa[1]));
  game_call<GameFn::inverse_matrix_from_angles>(a.angles().angle(0).get(), a.angles().angle(1).get(),
                                                a.angles().angle(2).get(), matrix);
  game_call<GameFn::transform_vector>(u.address(), d.address(), matrix);
  // Dropping y leaves the part in the level plane, whose length is the base for the elevation.
  level.x().set(u.x().get());
  level.y().set(0.0f);
  level.z().set(u.z().get());
  const auto h = static_cast<std::int32_t>(
      game_call<GameFn::angle_atan2>(u.x().get(), u.z().get()));
  const float flat = float_from_result(game_call<GameFn::vec3_length>(level.address()));
  // Up is negative y in these axes, so y is negated to make a ship above give a positive
  // elevation.
  const auto v = static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(-u.y().get(), flat));
  // Negative angles get one full turn added: -4096 is stored as 12288. An elevation slightly below
  // level is therefore stored just under 16384, not as a small negative number.
  wr32(heading, static_cast<std::uint32_t>(h < 0 ? h + static_cast<std::int32_t>(kBearingTurn) : h));
  wr32(elevation,
       static_cast<std::uint32_t>(v < 0 ? v + static_cast<std::int32_t>(kBearingTurn) : v));
}
