// Every field of the space records, written through its view, lands at its
// documented offset, also where the record starts at an odd address; every
// global lies at its documented address.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Records start here, so that no field of four bytes is aligned.
constexpr std::uint32_t kBase = 0x00300001;

// One row of the tables below: where the view puts a field, where it has to be, and a check that
// writes it. Building a row writes nothing to guest memory; that happens when the check is called,
// so a table can be built in full before its rows are run.
struct FieldAt {
  std::string name;
  std::uint32_t viewed;      // the field's address through the view
  std::uint32_t documented;  // its documented address
  // The field's type is hidden inside the function, so bytes, words and floats can share one
  // vector.
  std::function<bool()> write_and_find;
};

// Gives one test value for each field type. The general form has no body, so a field of a further
// type fails to link until it gets a value here. None of the values is zero, which is what the
// records are cleared to.
template <typename T>
T distinctive();
template <>
std::uint8_t distinctive() { return 0xA5; }
// The four bytes all differ, so a swapped, shifted or shortened write does not read back the same.
template <>
std::uint32_t distinctive() { return 0x89ABCDEF; }
// In memory this is 0xF8A432EB, again four different bytes, and the minus sign shows whether the
// value stays signed.
template <>
std::int32_t distinctive() { return -123456789; }
// The fraction is 9/16, so a float holds the value exactly and it can be compared with ==.
template <>
float distinctive() { return -1234.5625f; }

// The type is deduced from the field, so the row reads back with the same type that the view
// writes.
template <typename T>
FieldAt at(std::string name, GuestField<T> field, std::uint32_t documented) {
  // The function copies the field and the address, so the row stays usable after the record view
  // it came from has gone out of scope.
  return {std::move(name), field.address(), documented, [field, documented] {
            field.set(distinctive<T>());
            // Reads the documented address directly and not through the field, because a view with
            // a wrong offset would still find its own value.
            return guest_read<T>(documented) == distinctive<T>();
          }};
}

// Adds one row for each of the three components, 4 bytes apart. The ship's position, documented at
// 300, gives rows at 300, 304 and 308.
void add_vector(std::vector<FieldAt>& rows, const std::string& name, const Vec3f& v,
                std::uint32_t documented) {
  for (std::uint32_t i = 0; i < 3; ++i)
    rows.push_back(at(name + "[" + std::to_string(i) + "]", v.component(i), documented + 4 * i));
}

// Angles need a function of their own because AngleTriple gives its parts through angle() and
// Vec3f through component(). The spacing is the same: the ship's angles at 336 end with a row at
// 344.
void add_angles(std::vector<FieldAt>& rows, const std::string& name, const AngleTriple& a,
                std::uint32_t documented) {
  for (std::uint32_t i = 0; i < 3; ++i)
    rows.push_back(at(name + "[" + std::to_string(i) + "]", a.angle(i), documented + 4 * i));
}

// Runs the rows one at a time. The zeroed range has to cover the fields of all rows, so a caller
// whose table mixes several records passes the size of the one that reaches furthest.
void expect_rows(const std::vector<FieldAt>& rows, std::uint32_t zeroed_from,
                 std::uint32_t zeroed_bytes) {
  for (const FieldAt& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows may overlap, as the flags word and its bytes do, and different records share one base.
    // A value left by an earlier row could otherwise be found by a later one whose own write went
    // elsewhere.
    guest_zero_range(zeroed_from, zeroed_bytes);
    EXPECT_EQ(row.viewed, row.documented);
    // Equal addresses do not show that the value is stored there in its plain form, so the write
    // is checked as well.
    EXPECT_TRUE(row.write_and_find()) << "the value written is not found at the documented place";
  }
}

// The offsets are plain numbers, written out apart from the views, so that a slip in a view cannot
// move both sides of the comparison.
std::vector<FieldAt> ship_rows() {
  const ShipRecord s(kBase);
  const std::uint32_t b = kBase;
  // Repeated fields are listed with a high index where possible, which checks the spacing of the
  // entries as well as their start. Flag byte n lies at 40 + n, inside the flags word, so byte 3
  // is at 43.
  std::vector<FieldAt> rows = {
      at("kind", s.kind(), b + 24),
      at("scene index", s.scene_index(), b + 28),
      at("removed", s.removed(), b + 36),
      at("flags", s.flags(), b + 40),
      at("flag byte 1", s.flag_byte(1), b + 41),
      at("flag byte 3", s.flag_byte(3), b + 43),
      at("size", s.size(), b + 44),
      at("system profile", s.system_profile(), b + 60),
      at("overall condition", s.overall_condition(), b + 68),
      at("object heading", s.object().heading(), b + 84),
      at("object roll", s.object().roll(), b + 92),
      at("object detail levels", s.object().lod_table(), b + 96),
      at("object pointer", s.object_pointer(), b + 196),
      at("selection", s.selection(), b + 200),
      at("world object", s.world_object(), b + 204),
      at("event script 15", s.event_script(15), b + 268),
      at("fade level", s.fade_level(), b + 272),
      at("fade rate", s.fade_rate(), b + 276),
      at("model part count", s.model_part_count(), b + 280),
      at("model parts", s.model_parts(), b + 284),
      at("sound 1", s.sound(1), b + 292),
      at("motion word 2", s.motion_word(2), b + 332),
      at("nearest distance", s.nearest_distance(), b + 400),
      at("performance", s.performance(), b + 424),
      at("base performance", s.base_performance(), b + 428),
      at("camera point flag", s.has_camera_point(), b + 452),
      at("oldest trail heading", s.trail(30).angles().angle(0), b + 1176 + 12),
      at("target", s.target(), b + 1352),
      at("performance steps", s.performance_steps(), b + 1356),
      at("AI program", s.ai_program(), b + 1360),
      at("AI on", s.ai_on(), b + 1364),
      at("projectile object", s.projectile_object(), b + 1368),
      at("sprite file", s.sprite_file(), b + 1372),
      at("sprite instance", s.sprite_instance(), b + 1376),
      at("systems", s.systems(), b + 1380),
      at("beam mounts", s.beam_mount_count(), b + 1424),
      at("beams in flight", s.beams_in_flight(), b + 1428),
      at("beam sprite file", s.beam_sprite_file(), b + 1432),
      at("mount 0 beam object", s.beam_mount(0).beam_object(), b + 1436),
      at("picture object", s.picture_object(), b + 1796),
      at("flash running", s.flash_running(), b + 1800),
      at("hit effect", s.hit_effect(), b + 1804),
      at("hit effect running", s.hit_effect_running(), b + 1808),
      at("colour", s.colour(), b + 1812),
      at("scanner x", s.scanner_x(), b + 1820),
      at("scanner y", s.scanner_y(), b + 1824),
      at("scanner mark drawn", s.scanner_mark_drawn(), b + 1809),
      at("stalk colour", s.stalk_colour(), b + 1816),
      at("stalk foot x", s.stalk_foot_x(), b + 1828),
      at("stalk foot y", s.stalk_foot_y(), b + 1832),
      at("track pixel 4 x", s.track_pixel_x(4), b + 1928),
      at("track pixel 4 y", s.track_pixel_y(4), b + 1932),
      at("heading line y2", s.heading_line(3), b + 1948),
      at("on scanner", s.on_scanner(), b + 1956),
      at("next track sample", s.next_track_sample(), b + 1968),
      at("timed conditions", s.timed_conditions(), b + 1960),
      at("event time", s.event_time(), b + 1988),
      at("part stage", s.part_stage(), b + 2020),
  };
  // The components at 48, 52 and 56 fill the space between the size at 44 and the system profile
  // at 60.
  add_vector(rows, "extents", s.extents(), b + 48);
  // The object is embedded in the ship record: its position takes 72 to 83, right before its
  // heading at 84.
  add_vector(rows, "object position", s.object().position(), b + 72);
  add_vector(rows, "position", s.position(), b + 300);
  add_vector(rows, "track entry 4", s.track_entry(4), b + 1884);
  // The motion starts at 312, where the position's last component, at 308, ends.
  add_vector(rows, "motion", s.motion(), b + 312);
  add_angles(rows, "angles", s.angles(), b + 336);
  // The point takes 440 to 451, and the flag that belongs to it follows at 452.
  add_vector(rows, "camera point", s.camera_point(), b + 440);
  // A trail entry takes 24 bytes, a position and then angles 12 bytes in. Entry 0 at 456 puts
  // entry 30 at 456 + 30 * 24 = 1176, so this row and the next fix both the start and the spacing.
  add_vector(rows, "newest trail position", s.trail(0).position(), b + 456);
  add_vector(rows, "oldest trail position", s.trail(30).position(), b + 1176);
  add_vector(rows, "second launch point", s.launch_point(1), b + 1400);

  // The last of the six beam mounts.
  const BeamMount m = s.beam_mount(5);
  // A mount takes 60 bytes, so mount 5 starts at 1436 + 300 = 1736 and ends at 1796, exactly where
  // the picture object field lies.
  const std::uint32_t mb = b + 1436 + 5 * 60;
  // These offsets count from the start of the mount, not of the ship, so they hold for a mount at
  // any index.
  rows.insert(rows.end(), {
                              at("mount 5 beam object", m.beam_object(), mb + 0),
                              at("mount 5 gauge", m.gauge(), mb + 4),
                              at("mount 5 sprite instance", m.sprite_instance(), mb + 8),
                              at("mount 5 system", m.system(), mb + 12),
                              at("mount 5 misses", m.misses(), mb + 28),
                              at("mount 5 shot length", m.shot_length(), mb + 44),
                              at("mount 5 stop time", m.stop_time(), mb + 48),
                              at("mount 5 last hit time", m.last_hit_time(), mb + 52),
                              at("mount 5 firing", m.firing(), mb + 56),
                          });
  // The offset takes 16 to 27, between the system at 12 and the misses at 28. The miss point below
  // takes 32 to 43, up to the shot length at 44.
  add_vector(rows, "mount 5 offset", m.offset(), mb + 16);
  add_vector(rows, "mount 5 miss point", m.miss_point(), mb + 32);
  return rows;
}

// All these records are viewed at the same base address. That works because the rows hold only
// addresses, and expect_rows clears the memory before each write, so no two records have to exist
// at once.
std::vector<FieldAt> scene_rows() {
  const std::uint32_t b = kBase;
  const SpacePictureObject p(b);
  // The list has eight slots of 4 bytes: ship 7 lies at 16 + 7 * 4 = 44, and the start object
  // follows at 48.
  const ShipList l(b);
  // The condition at 152 is the last word of the 156 bytes a system takes, the step that the last
  // test uses to get from one system to the next.
  const ShipSystem y(b);
  // The first two regulators lie 28 bytes apart: their percentages at 108 and 136, their systems
  // at 112 and 140. The third breaks that step with its system at 156, so one formula cannot serve
  // all three. The second regulator's system is listed twice, since two views lead to the same
  // word at 140.
  const ShipSystemSet t(b);
  // The shot's fields are six words in a row, from 0 to 20.
  const CameraShot h(b);
  const SpaceCamera c(b);
  std::vector<FieldAt> rows = {
      at("picture sprite file", p.sprite_file(), b + 44),
      at("picture sprite instance", p.sprite_instance(), b + 48),
      at("picture object detail levels", p.object().lod_table(), b + 76),
      at("picture object pointer", p.object_pointer(), b + 176),
      at("list count", l.count(), b + 0),
      at("list selected", l.selected(), b + 4),
      at("list selected index", l.selected_index(), b + 8),
      at("list player", l.player(), b + 12),
      at("list ship 0", l.ship(0), b + 16),
      at("list ship 7", l.ship(7), b + 44),
      at("list start object", l.start_object(), b + 48),
      at("list arrival object", l.arrival_object(), b + 52),
      at("list warp object", l.warp_object(), b + 56),
      at("list special index", l.special_index(), b + 60),
      at("system category", y.category(), b + 32),
      at("system hit code", y.hit_code(), b + 40),
      at("system lamp", y.lamp(), b + 44),
      at("system value", y.value(), b + 48),
      at("system value2", y.value2(), b + 52),
      at("system maximum", y.maximum(), b + 56),
      at("system value3", y.value3(), b + 60),
      at("system standby drain time", y.standby_drain_time(), b + 72),
      at("system standby drain", y.standby_drain(), b + 76),
      at("system next change time", y.next_change_time(), b + 88),
      at("system next restoration time", y.next_restoration_time(), b + 92),
      at("system level", y.level(), b + 96),
      at("system level2", y.level2(), b + 100),
      at("system level3", y.level3(), b + 108),
      at("system level max", y.level_max(), b + 112),
      at("system share", y.share(), b + 120),
      at("system weight", y.weight(), b + 132),
      at("system gauge a", y.gauge_a(), b + 136),
      at("system gauge b", y.gauge_b(), b + 140),
      at("system effective", y.effective(), b + 144),
      at("system condition", y.condition(), b + 152),
      at("set systems", t.systems(), b + 32),
      at("set count", t.count(), b + 36),
      at("set hit list 0", t.hit_list(0), b + 40),
      at("set hit list 7", t.hit_list(7), b + 68),
      at("set owner", t.owner(), b + 76),
      at("set kind", t.kind(), b + 80),
      at("set gauge time", t.gauge_time(), b + 84),
      at("set regulator 1 percentage", t.regulator_percentage(0), b + 108),
      at("set regulator 2 percentage", t.regulator_percentage(1), b + 136),
      at("set regulator 1 system", t.regulator_system(0), b + 112),
      at("set regulator 2 system", t.regulator_system(1), b + 140),
      at("set regulator 3 system", t.regulator_system(2), b + 156),
      at("regulator 1 limit", t.regulators().generator_limit(0), b + 88),
      at("regulator 1 output", t.regulators().generator_output(0), b + 92),
      at("regulator 2 period", t.regulators().generator_period(1), b + 124),
      at("regulator 2 interval time", t.regulators().generator_interval_time(1), b + 128),
      at("regulator 2 change time", t.regulators().generator_change_time(1), b + 132),
      at("regulator 2 system", t.regulators().generator_system(1), b + 140),
      at("regulator 3 store", t.regulators().store(), b + 144),
      at("regulator 3 period", t.regulators().store_period(), b + 148),
      at("regulator 3 time", t.regulators().store_time(), b + 152),
      at("regulator 3 setting 2", t.regulators().store_setting(2), b + 168),
      at("set demand sum", t.regulators().demand_sum(), b + 184),
      at("set load sum", t.regulators().load_sum(), b + 188),
      at("set combat role", t.combat_role(), b + 192),
      at("set fired events", t.fired_events(), b + 200),
      at("set state word 13", t.state_word(13), b + 244),
      at("shot routine", h.routine(), b + 0),
      at("shot subject", h.subject(), b + 4),
      at("shot kind", h.kind(), b + 8),
      at("shot priority", h.priority(), b + 12),
      at("shot expiry", h.expiry(), b + 16),
      at("shot state", h.state(), b + 20),
      at("camera kind", c.kind(), b + 0),
      at("camera shot", c.shot(), b + 40),
  };
  add_vector(rows, "picture position", p.position(), b + 4);
  add_vector(rows, "picture velocity", p.velocity(), b + 16);
  // The embedded object has the same layout as the one in a ship. The detail levels lie 24 bytes
  // after the position, at 76 here and 96 there, and the object pointer lies 124 bytes after it,
  // at 176 and 196.
  add_vector(rows, "picture object position", p.object().position(), b + 52);
  // View angles, rotation and position take 12 bytes each, from 4, 16 and 28, and end at 40, where
  // the shot begins.
  add_angles(rows, "camera view angles", c.view_angles(), b + 4);
  add_angles(rows, "camera rotation", c.rotation(), b + 16);
  add_vector(rows, "camera position", c.position(), b + 28);
  return rows;
}

// As in scene_rows, the records share one base address, and a row is valid only while it is the
// one being run.
std::vector<FieldAt> screen_rows() {
  const std::uint32_t b = kBase;
  // Panels are 16 bytes apart, so the element count of panel 5 lies at 20 + 5 * 16 = 100 and its
  // elements at 104.
  const Mode7Screen s7(b);
  // The panels start later than in the mode 7 screen but keep the step of 16: the count of panel 0
  // is at 52, its elements would be at 56, and those of panel 4 are at 56 + 64 = 120.
  const Mode9Screen s9(b);
  // A sound takes 4 bytes, so sound 6 lies at 24.
  const Mode7SoundSet sounds(b);
  // The system at 44 is the last word of a gauge item, which makes the item 48 bytes long, the
  // step used for gauge 69 in global_rows.
  const GaugeItem g(b);
  const SpaceShot shot(b);
  const BackdropPoint point(b);
  std::vector<FieldAt> rows = {
      at("mode 7 not set up", s7.not_set_up(), b + 0),
      at("mode 7 bitmap items", s7.bitmap_items(), b + 12),
      at("mode 7 panel 0 count", s7.panel(0).element_count(), b + 20),
      at("mode 7 panel 0 elements", s7.panel(0).elements(), b + 24),
      at("mode 7 panel 5 count", s7.panel(5).element_count(), b + 100),
      at("mode 7 panel 5 elements", s7.panel(5).elements(), b + 104),
      at("mode 7 scanner", s7.scanner_shown(), b + 116),
      at("mode 7 computer control", s7.computer_control(), b + 117),
      at("mode 7 picture items", s7.picture_items(), b + 120),
      at("mode 7 view button items", s7.view_button_items(), b + 124),
      at("mode 7 text items", s7.text_items(), b + 132),
      at("mode 7 gauge items", s7.gauge_items(), b + 136),
      at("mode 7 button items", s7.button_items(), b + 140),
      at("mode 7 toggle item", s7.toggle_item(), b + 144),
      at("mode 7 anim items", s7.anim_items(), b + 148),
      at("mode 7 info items", s7.info_items(), b + 152),
      at("mode 7 profile items", s7.profile_items(), b + 156),
      at("mode 7 slot items", s7.slot_items(), b + 160),
      at("mode 7 sound set", s7.sound_set(), b + 164),
      at("mode 7 tag", s7.tag(), b + 168),
      at("mode 7 sound 6", sounds.sound(6), b + 24),
      at("mode 9 not set up", s9.not_set_up(), b + 0),
      at("mode 9 mouse click time", s9.mouse().click_time(), b + 12),
      at("mode 9 mouse x", s9.mouse().x(), b + 16),
      at("mode 9 mouse y", s9.mouse().y(), b + 20),
      at("mode 9 panel 0 count", s9.panel(0).element_count(), b + 52),
      at("mode 9 panel 4 elements", s9.panel(4).elements(), b + 120),
      at("mode 9 bitmap table", s9.bitmap_table(), b + 132),
      at("mode 9 panel button sound", s9.panel_button_sound(), b + 136),
      at("mode 9 button sound", s9.button_sound(), b + 140),
      at("mode 9 computer control", s9.computer_control(), b + 172),
      at("mode 9 picture items", s9.picture_items(), b + 176),
      at("mode 9 panel button items", s9.panel_button_items(), b + 180),
      at("mode 9 rect items", s9.rect_items(), b + 184),
      at("mode 9 text items", s9.text_items(), b + 188),
      at("mode 9 gauge table", s9.gauge_table(), b + 192),
      at("mode 9 button items", s9.button_items(), b + 196),
      at("mode 9 toggle item", s9.toggle_item(), b + 200),
      at("gauge first value", g.first_value(), b + 0),
      at("gauge second value", g.second_value(), b + 4),
      at("gauge drawn first", g.drawn_first_value(), b + 8),
      at("gauge drawn second", g.drawn_second_value(), b + 12),
      at("gauge x", g.x(), b + 16),
      at("gauge y", g.y(), b + 20),
      at("gauge flags", g.flags(), b + 24),
      at("gauge flags 2", g.flags2(), b + 25),
      at("gauge work word", g.work_word(), b + 36),
      at("gauge bitmap", g.bitmap(), b + 40),
      at("gauge system", g.system(), b + 44),
      at("shot kind", shot.kind(), b + 0),
      at("shot in use", shot.in_use(), b + 1),
      at("shot speed", shot.speed(), b + 8),
      at("shot frame", shot.frame(), b + 12),
      at("shot frame count", shot.frame_count(), b + 16),
      at("shot homing distance", shot.homing_distance(), b + 20),
      at("shot launch time", shot.launch_time(), b + 24),
      at("shot homing time", shot.homing_time(), b + 28),
      at("shot expiry", shot.expiry(), b + 32),
      at("shot sprite instance", shot.sprite_instance(), b + 72),
      at("shot shooter", shot.shooter(), b + 76),
      at("shot target", shot.target(), b + 80),
      at("shot object", shot.object(), b + 84),
      at("backdrop kind", point.kind(), b + 0),
      at("backdrop x", point.x(), b + 4),
      at("backdrop y", point.y(), b + 8),
  };
  // The position takes 36 to 47, right after the expiry at 32.
  add_vector(rows, "shot position", shot.position(), b + 36);
  // The angles take 60 to 71, up to the sprite instance at 72.
  add_angles(rows, "shot angles", shot.angles(), b + 60);
  return rows;
}

// These are absolute guest addresses and not offsets from kBase. Where a row adds a number, the
// first part is the start of the array or record and the second the way to the entry: kind count
// 12 lies 12 * 4 = 48 bytes in.
std::vector<FieldAt> global_rows() {
  // Several rows check where one array ends and the next field begins. Request priority 7 at
  // 0x6112E4 is followed by request expiry 0 at 0x6112E8, kind count 12 at 0x6113BC by the picture
  // object counter at 0x6113C0, and hit message time 7 at 0x610B10 by projectile message time 0 at
  // 0x610B14. A shift of one entry there would write into the neighbour.
  return {
      at("mode 9 screen", kMode9ScreenPointer, 0x5896A0),
      at("mode 7 screen", kMode7ScreenPointer, 0x5896A4),
      at("player's systems", kPlayerShipSystemsPointer, 0x5896A8),
      at("ship list", kShipListPointer, 0x611380),
      at("scene list", kSpaceSceneList, 0x611384),
      at("kind count 0", ship_kind_count(0), 0x61138C),
      at("kind count 12", ship_kind_count(12), 0x61138C + 48),
      at("extra ship letter", kExtraShipLetter, 0x611400),
      at("picture object counter", kPictureObjectCounter, 0x6113C0),
      at("shot table", kCameraShotTable, 0x611340),
      at("camera", kSpaceCameraPointer, 0x611344),
      at("request priority 7", shot_request_priority(7), 0x6112C8 + 28),
      at("request expiry 0", shot_request_expiry(0), 0x6112E8),
      at("shot routine 16", shot_kind_routine(16), 0x567ED8),
      at("shot kind 18", shot_kind_recorded(18), 0x567DA4 + 72),
      at("previous camera shot", kCameraPrevious.shot(), 0x610E1C + 40),
      at("screen flags", kSpaceScreenFlags, 0x610DF4),
      at("next mode", kSpaceNextMode, 0x610AE8),
      at("current screen", kCurrentSpaceScreen, 0x567744),
      at("leave", SpaceFrameState::leave, 0x610DF8),
      at("frame start", SpaceFrameState::frame_start, 0x610E0C),
      at("elapsed ticks", SpaceFrameState::elapsed_ticks, 0x610E10),
      at("frame time", SpaceFrameState::frame_time, 0x610E00),
      at("redraw request", SpaceFrameState::redraw_request, 0x610E04),
      at("current view", SpaceFrameState::current_view, 0x610E18),
      at("ticks per frame time", kTicksPerFrameTime, 0x4FB7A2),
      at("detail level", kViewDetailLevel, 0x610E08),
      at("leave request", kSpaceLeaveRequest, 0x610D8C),
      at("panels locked", kSpacePanelsLocked, 0x610DC0),
      at("panel lock hold", kPanelLockHold, 0x610D54),
      at("category 7 applied", kCategory7Applied, 0x610D58),
      at("current profile", kCurrentSystemProfile, 0x610D5C),
      at("category 1/2 on", kCategory12On, 0x610D60),
      at("category 7 on", kCategory7On, 0x610D61),
      at("profile slot 4", system_profile_slot(4), 0x610D74),
      at("computer control option", kComputerControlOption, 0x58955C),
      at("mode 7 last option", kMode7LastOption, 0x56642C),
      at("mode 9 last option", kMode9LastOption, 0x561360),
      at("scene to start", kSpaceSceneToStart, 0x567F8C),
      at("running scene", kRunningSpaceScene, 0x566430),
      at("mode 9 hold", kMode9Hold, 0x610AE4),
      at("mode 7 mouse x", kMode7Mouse.x(), 0x610DC4 + 12),
      at("panel bitmap bundle", kPanelBitmapBundle, 0x610DFC),
      at("mode 9 bitmap bundle", kMode9BitmapBundle, 0x610AF0),
      at("shot table", kSpaceShotTable, 0x610E98),
      at("shots in flight", kSpaceShotsInFlight, 0x610E90),
      at("volley spread", kVolleySpread, 0x610E94),
      at("backdrop off", kBackdropPointsOff, 0x610E48),
      at("backdrop points", kBackdropPoints, 0x610E4C),
      at("view left", kSpaceViewLayout.left(), 0x56838C),
      at("view frame offset", kSpaceViewLayout.frame_offset(), 0x56838C + 24),
      at("hr end value 1", hr_end_last_value(1), 0x610E54),
      at("beam readout value 5", beam_readout_system_value(5), 0x610E60 + 20),
      at("beam readout charge 0", beam_readout_charge(0), 0x610E78),
      at("readout value", ReadoutCache::value, 0x610AD4),
      at("readout down level", ReadoutCache::down_level, 0x610AD8),
      at("readout system", ReadoutCache::system, 0x610ADC),
      at("hit message panel", kHitMessagePanel, 0x562A24),
      at("hit message time 7", hit_message_time(7), 0x610AF4 + 28),
      at("projectile message time 0", projectile_message_time(0), 0x610B14),
      at("selected slot row", kSelectedSlotRow, 0x5680F0),
      at("readout refresh", kReadoutRefresh, 0x567EEC),
      at("selection cue sound", kSelectionCueSound, 0x567F90),
      at("gauge 69 system", ship_system_gauge(69).system(), 0x561364 + 69 * 48 + 44),
  };
}

// This fixture builds on the guest machine alone and not on SpaceTest, since the tests lay their
// own records over guest memory and need no ships or screens.
class SpaceRecords : public GuestMachineTest {};

TEST_F(SpaceRecords, EveryShipFieldLiesAtItsDocumentedOffset) {
  // One ship record is the whole range in use here; the highest field listed is the part stage at
  // 2020.
  expect_rows(ship_rows(), kBase, ShipRecord::kBytes);
}

TEST_F(SpaceRecords, EverySceneRecordFieldLiesAtItsDocumentedOffset) {
  // Of the records in this table the system set reaches furthest, with state word 13 at 244, so
  // its size covers the shorter ones too.
  expect_rows(scene_rows(), kBase, ShipSystemSet::kBytes);
}

TEST_F(SpaceRecords, EveryScreenRecordFieldLiesAtItsDocumentedOffset) {
  // The mode 9 screen has the highest offset in this table, its toggle item at 200, against 168
  // for the mode 7 tag, so its size covers the other records.
  expect_rows(screen_rows(), kBase, Mode9Screen::kBytes);
}

TEST_F(SpaceRecords, EveryGlobalLiesAtItsDocumentedAddress) {
  // The loop does not go through expect_rows, because the globals are spread over guest memory and
  // no range the size of a record would cover them.
  for (const FieldAt& row : global_rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.viewed, row.documented);
    EXPECT_TRUE(row.write_and_find());
  }
}

TEST_F(SpaceRecords, SystemsAreFoundThroughTheSetsPointerAndAWalkStopsAtTheSlots) {
  const ShipSystemSet set(kBase);
  // The set holds only a pointer to its systems. The target lies away from the set, so a system
  // looked up inside the set itself would show, and it is odd so that the fields are unaligned
  // here too.
  set.systems().set(0x00310003);
  EXPECT_EQ(set.system(0).address(), 0x00310003u);
  // Thirty-four systems of 156 bytes make 5304, and the value lies 48 bytes into its system, so
  // the field is 5352 bytes past the first one.
  EXPECT_EQ(set.system(34).value().address(), 0x00310003u + 34 * 156 + 48);

  const ShipList list(kBase);
  // A walk goes by the count but stops at the eight slots, beyond which the list holds other
  // fields: 5 gives 5, and 9 gives 8. 0xFFFFFFFF has to be compared as unsigned, since as -1 it
  // would pass under the limit. The first pair is spelt out to give the list its element type.
  for (const auto& [count, walked] : {std::pair{0u, 0u}, {5u, 5u}, {8u, 8u}, {9u, 8u},
                                      {0xFFFFFFFFu, 8u}}) {
    list.count().set(count);
    EXPECT_EQ(list.ships_to_walk(), walked) << count;
  }
}

}  // namespace
