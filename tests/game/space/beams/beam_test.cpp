/*
 * Builds the scene shared by the beam tests: ships with beam mounts, the panel tables behind the
 * player's gauges, and fakes that stand in for the neighbouring routines. The records are tied by
 * address in guest memory: a mount points to its beam object and its power system, and a player's
 * mount also to a gauge that points back to the same system. SetUp has to run first, because the
 * gauge and view 1 helpers follow table addresses stored there. start_mount then puts a mount
 * built by beam_ship into the firing state without running an attack.
 */
#include "tests/game/space/beams/beam_test.h"

#include "game/pictures/model_records.h"
#include "game/records/render_object_records.h"
#include "game/shell/small_routines.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kHasBeams = 0x02;  // flag byte 1
constexpr std::uint32_t kMountPower = 100;
constexpr std::uint32_t kPanelTextItems = 21;
constexpr std::uint32_t kView1Elements = 45;

}  // namespace

void BeamTest::SetUp() {
  WeaponTest::SetUp();
  set_game_clock(kClock);
  kSpacePanelsLocked.set(1);
  wr32(kSoundVolume, 100);

  const Mode7Screen screen = mode7_screen();
  // Eight items: 0 to 5 go to the player's beam mounts, which leaves 6 and 7 for the launcher
  // readouts.
  screen.gauge_items().set(allocate(8 * GaugeItem::kBytes));
  screen.anim_items().set(allocate(8 * PanelStatePicture::kBytes));
  const std::uint32_t texts = allocate(kPanelTextItems * PanelTextItem::kBytes);
  screen.text_items().set(texts);
  // The items hold a pointer to their text, so each one needs a buffer of its own before a readout
  // can print into it.
  for (std::uint32_t i = 0; i < kPanelTextItems; ++i)
    PanelTextItem(texts + PanelTextItem::kBytes * i).text().set(allocate(PanelTextItem::kMode7TextBytes));
  const SpacePanel view1 = screen.panel(1);
  view1.element_count().set(kView1Elements);
  view1.elements().set(allocate(kView1Elements * PanelElement::kBytes));
  for (std::uint32_t i = 0; i < kView1Elements; ++i)
    panel_element(view1, i).item().set(allocate(GaugeItem::kBytes));

  // The fakes that capture this read the member at the time of the call, so a test may change
  // side_code_, camera_ or sprite_frame_ after SetUp.
  fake_neighbour(GameFn::ship_reference_points, [this](const RecordedCall&) { return side_code_; });
  fake_neighbour(GameFn::get_camera_position, [this](const RecordedCall& call) {
    Vec3f(call.arguments[0]).set(camera_);
    return 0u;
  });
  fake_neighbour(GameFn::sprite_instance_create,
                 [](const RecordedCall&) { return allocate(SpriteInstance::kBytes); });
  fake_neighbour(GameFn::sprite_instance_draw, [this](const RecordedCall&) {
    return static_cast<std::uint32_t>(sprite_frame_);
  });
  for (const GameFn neighbour :
       {GameFn::space_lock_panels, GameFn::sound_play_effect, GameFn::sound_schedule_effect,
        GameFn::sound_play_effect_kind, GameFn::camera_request_shot, GameFn::ship_fire_event_script,
        GameFn::sprite_instance_set_sequence, GameFn::sprite_instance_free, GameFn::ship_take_hit,
        GameFn::ship_show_hit_effect, GameFn::draw_object_3d, GameFn::mode7_toggle_groups_1_2,
        GameFn::mode7_panel_reset_values, GameFn::ship_select_system_profile, GameFn::gauge_draw,
        GameFn::panel_draw_text_element, GameFn::fill_screen_rect, GameFn::mark_rect_dirty,
        GameFn::draw_status_text})
    fake_neighbour(neighbour);
}

// Allocates the whole chain that aiming has to follow: object, level list, model, part and point
// array. beam_end walks the same chain in the same order, so a change here must be matched there.
std::uint32_t BeamTest::make_beam_object() {
  const Object3D beam(allocate(kBeamObjectBytes));
  const ModelListEntry level(allocate(ModelListEntry::kBytes));
  const Model model(allocate(Model::kBytes));
  const ModelPart part(allocate(ModelPart::kBytes));
  // Room for a single point, so index 0 is the one vertex that may be touched.
  part.points().set(allocate(Vec3f::kBytes));
  model.parts().set(part.address());
  level.model().set(model.address());
  beam.lod_table().set(level.address());
  return beam.address();
}

ShipRecord BeamTest::beam_ship(const ShipPlan& plan, std::uint32_t mounts) {
  ShipPlan armed = plan;
  // Moves the bit from flag byte 1 to its place in the whole word: 0x02 << 8 is 0x200. It is
  // merged with OR so that the flags of the plan survive.
  armed.flags |= std::uint32_t{kHasBeams} << 8;
  const ShipRecord ship = add_ship(armed);
  ship.beam_mount_count().set(static_cast<std::int32_t>(mounts));
  ship.beam_sprite_file().set(allocate(SpaceSpriteFile::kBytes));
  const bool player = plan.kind == kPlayerShipKind;
  for (std::uint32_t i = 0; i < mounts; ++i) {
    const BeamMount mount = ship.beam_mount(i);
    mount.beam_object().set(make_beam_object());
    const ShipSystem system = systems_of(ship).system((player ? 13 : 8) + i);
    // Value and maximum start equal, so a mount begins at full power.
    system.value().set(kMountPower);
    system.maximum().set(kMountPower);
    mount.system().set(system.address());
    // Other ships get no gauge link; start_mount takes a gauge address of 0 as the sign of that.
    if (!player) continue;
    const GaugeItem item = gauge(i);
    mount.gauge().set(item.address());
    // Gauge and mount share one system, so a change of the system's value through the gauge is
    // also a change of the mount's power.
    item.system().set(system.address());
    item.first_value().set(100);
    item.second_value().set(50);
  }
  return ship;
}

ShipRecord BeamTest::player_beam_ship(const ShipPlan& plan) {
  ShipPlan player = plan;
  // Overrides whatever kind the caller's plan names, since beam_ship links gauges for this kind
  // alone.
  player.kind = kPlayerShipKind;
  return beam_ship(player, 6);
}

// Expects a mount that is not firing yet: the count of beams in flight goes up by one on each
// call, whatever the mount's state. The stop time is left for the test to set.
void BeamTest::start_mount(const ShipRecord& ship, std::uint32_t index, std::int32_t frames) {
  const BeamMount mount = ship.beam_mount(index);
  const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
  file.frame_count().set(frames);
  const SpriteInstance instance(allocate(SpriteInstance::kBytes));
  instance.file().set(file.address());
  mount.sprite_instance().set(instance.address());
  mount.firing().set(1);
  // Uses the fixed kClock and not the current clock, so a test that moves the clock by 100 gets
  // 100 elapsed ticks.
  mount.last_hit_time().set(static_cast<std::int32_t>(kClock));
  // Saves the gauge's shot length for the mount to put back when it stops. A test that wants
  // another length must therefore set the gauge before this call.
  if (mount.gauge().get() != 0) mount.shot_length().set(GaugeItem(mount.gauge().get()).second_value().get());
  ship.beams_in_flight().set(ship.beams_in_flight().get() + 1);
}

GaugeItem BeamTest::gauge(std::uint32_t index) {
  return GaugeItem(mode7_screen().gauge_items().get() + GaugeItem::kBytes * index);
}

Vec3f BeamTest::beam_end(const BeamMount& mount) {
  const Object3D beam(mount.beam_object().get());
  return Vec3f(ModelPart(Model(ModelListEntry(beam.lod_table().get()).model().get()).parts().get())
                   .points()
                   .get());
}

GaugeItem BeamTest::view1_item(std::uint32_t index) {
  return GaugeItem(panel_element(mode7_screen().panel(1), index).item().get());
}
