#include "game/scripts/location_state_op.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/object_op_support.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/main_loop.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/scene_object_sets.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kNotGiven = -1;
// The location number of no location entered yet.
constexpr std::int32_t kStateNoLocation = 0;
// A request that leaves the location number in this range fades sound and
// palette out.
constexpr std::int32_t kFirstFadedLocation = 1;
constexpr std::int32_t kLastFadedLocation = 15;
// The location record's byte that asks the main loop for the change.
constexpr std::uint8_t kChangeRequested = 1;
// The panel of a screen without location: unlocked, switch 1.
constexpr std::int32_t kPlainPanelLock = 0;
constexpr std::int32_t kPlainPanelSwitch = 1;
// The dialog loop's mode of one pass.
constexpr std::uint32_t kGatherPassMode = 9;
// A placement made afresh: its words and texts are not given, its action
// kind byte is 255.
constexpr std::uint32_t kNoPlacementWord = 0xFFFFFFFF;
constexpr std::uint16_t kNoPlacementText = 0xFFFF;
constexpr std::uint8_t kNoActionKind = 0xFF;

std::uint32_t scene_placement_of(std::int32_t scene) {
  const std::uint32_t record = find_location_scene(scene, rd32(kCurrentLocationScenes));
  return record == 0 ? 0 : record + kScenePlacement;
}

void set_panel(std::int32_t lock, std::int32_t panel_switch) {
  game_call<GameFn::location_panel_set_state>(lock, panel_switch);
}

class LocationStateChange {
 public:
  explicit LocationStateChange(LocationStateInstruction op) : op_(op) {}

  void run() {
    request_location();
    set_scene_or_text();
    if (rds16(op_.placement() + kPlacementId) != kNotGiven)
      game_call<GameFn::object_ext16_save>(op_.placement());
    if (op_.rework().get() == kNotGiven)
      set_panel_state();
    else
      rework_placement();
  }

 private:
  std::int32_t location() const { return current_location_number(); }

  // Asks the main loop for the location, mode and flags. Going to no
  // location turns a mode or flags not given into 0 and forgets the
  // speaker's sprite.
  void request_location() {
    if (op_.location().get() == kNotGiven && mode_ == kNotGiven) return;
    if (op_.location().get() != kNotGiven) {
      wr32(current_location() + kLocationNumber,
           static_cast<std::uint32_t>(std::int32_t{op_.location().get()}));
      if (op_.location().get() == kStateNoLocation) {
        if (mode_ == kNotGiven) mode_ = 0;
        if (flags_ == kNotGiven) flags_ = 0;
        kDialogueSpeakerSprite.set(0);
      }
    }
    if (!location_has_screen(location())) {
      if (mode_ != kMenuMode) set_panel(kPlainPanelLock, kPlainPanelSwitch);
    } else if (flags_ != kNotGiven && (flags_ & kGatherBeforeLeaving) != 0) {
      gather_shown_objects();
    }
    const std::uint32_t record = current_location();
    if (mode_ != kNotGiven) wr32(record + kLocationScene, static_cast<std::uint8_t>(mode_));
    wr32(record + kLocationArrivalVariant, static_cast<std::uint32_t>(std::int32_t{flags_}));
    wr8(record + kLocationRebuildPending, kChangeRequested);
    if (location() >= kFirstFadedLocation && location() <= kLastFadedLocation)
      game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
  }

  // The shown objects walk to the outermost actor for a while; then every
  // walk stops. Without an actor to walk to the objects stay, and the while
  // passes all the same.
  static void gather_shown_objects() {
    const std::uint32_t leader = game_call<GameFn::object_resolve>(kOutermostActor.get());
    if (leader != 0) {
      const GuestFrame point(4);
      wr16(point.address(), static_cast<std::uint16_t>(rd32(leader + kObjectX)));
      wr16(point.address() + 2, static_cast<std::uint16_t>(rd32(leader + kObjectY)));
      for (std::uint32_t node = location_list_head(LocationList::placed); node != 0;
           node = rd32(node + kListNodeNext))
        if (const std::uint32_t object = rd32(node + kListNodeData); object != leader)
          game_call<GameFn::walk_object_to>(object, point.address(), 0u);
    }
    const std::uint32_t deadline = game_clock() + kGatherUnits;
    while (static_cast<std::int32_t>(game_clock() - deadline) < 0)
      game_call<GameFn::run_modal_dialog>(kScreenRoot, kGatherPassMode);
    for (std::uint32_t node = location_list_head(LocationList::placed); node != 0;
         node = rd32(node + kListNodeNext))
      if (const std::uint32_t sprite = rd32(rd32(node + kListNodeData) + kObjectSprite); sprite != 0)
        game_call<GameFn::sprite_free_path>(sprite);
  }

  void set_scene_or_text() {
    const std::int32_t text = op_.text().get();
    if (op_.scene().get() != kNotGiven) {
      const std::uint32_t placement = scene_placement_of(op_.scene().get());
      debug_line_of_own_format("location state: scene text %d\n", text);
      if (placement == 0) return;
      wr16(placement + kPlacementFirstText, static_cast<std::uint16_t>(text));
      if (op_.interval().get() != kNotGiven)
        wr16(placement + kPlacementSecondText, static_cast<std::uint16_t>(op_.interval().get()));
      game_call<GameFn::object_ext16_save>(placement);
      return;
    }
    if (text == kNotGiven) return;
    debug_line_of_own_format("location state: text entry %d\n", text);
    game_call<GameFn::set_location_text_entry>(text, std::int32_t{op_.interval().get()});
  }

  void set_panel_state() {
    if (location_has_screen(location()))
      set_panel(op_.panel_lock().get(), op_.panel_switch().get());
    else if (mode_ != kMenuMode)
      set_panel(kPlainPanelLock, kPlainPanelSwitch);
  }

  // The scene's kept placement, or a fresh one, takes the given overrides
  // and is kept again.
  void rework_placement() {
    const std::int32_t scene = op_.rework().get();
    const GuestFrame frame(kPlacementBytes);
    const std::uint32_t local = frame.address();
    const std::uint32_t found = scene_placement_of(scene);
    if (found != 0) {
      game_call<GameFn::object_ext16_restore>(found);
      game_call<GameFn::memcpy>(local, found, kPlacementBytes);
    } else {
      game_call<GameFn::memset>(local, 0u, kPlacementBytes);
      wr16(local + kPlacementId, static_cast<std::uint16_t>(scene));
      for (const std::uint32_t word : {kPlacementActionObject, kPlacementActor, kPlacementTool,
                                       kPlacementX, kPlacementY})
        wr32(local + word, kNoPlacementWord);
      wr16(local + kPlacementFirstText, kNoPlacementText);
      wr16(local + kPlacementSecondText, kNoPlacementText);
      wr8(local + kPlacementActionKind, kNoActionKind);
    }
    const auto override_byte = [local, fresh = found == 0](std::uint32_t offset,
                                                           std::int8_t value) {
      if (fresh || value != kNotGiven) wr8(local + offset, static_cast<std::uint8_t>(value));
    };
    override_byte(kPlacementObjectsHidden, op_.objects_hidden().get());
    override_byte(kPlacementPanelButton, op_.panel_switch().get());
    override_byte(kPlacementPanelState, op_.panel_lock().get());
    game_call<GameFn::object_ext16_save>(local);
  }

  LocationStateInstruction op_;
  // The mode and flags asked for; going to no location gives them 0.
  std::int8_t mode_ = op_.mode().get();
  std::int8_t flags_ = op_.flags().get();
};

}  // namespace

std::uint32_t script_op_location_state(std::uint32_t /*context*/, std::uint32_t instruction) {
  print_handler_line("location state", instruction);
  LocationStateChange(LocationStateInstruction(instruction)).run();
  return handler_stop_check("location state", instruction);
}
