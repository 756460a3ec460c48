/*
 * Keeps a fixed table of camera shots and picks the one the camera runs. Requests take a free
 * entry and forced shots overwrite entry 0, but neither selects a shot: the upkeep compares the
 * live entries and stores the address of the winner in the camera. That address points into the
 * table, so rewriting the entry changes the running shot as well. `camera_create` has to come
 * first, since the other operations test the table pointer, or both pointers, and return when one
 * is 0.
 */
#include "game/space/scene/camera_shots.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kNoTableMessage = 0x4FC5F7;
constexpr std::uint32_t kNoCameraMessage = 0x4FC66B;
constexpr std::uint32_t kTableFullFormat = 0x4FC6A1;

// Source lines the module passes to the heap and names on failure.
constexpr std::uint32_t kShotTableAllocationLine = 308;
constexpr std::uint32_t kCameraAllocationLine = 311;
constexpr std::uint32_t kShotTableFreeLine = 334;
constexpr std::uint32_t kCameraFreeLine = 340;
constexpr std::uint32_t kCameraOutOfMemoryExitCode = 0;

constexpr std::uint32_t kTableBytes = CameraShot::kBytes * CameraShot::kTableEntries;
constexpr std::uint32_t kForcedEntry = 0;
constexpr std::int32_t kDefaultShotPriority = 1;
// Below every priority that the upkeep chooses.
constexpr std::int32_t kNoPriority = -1;

CameraShot shot_entry(std::uint32_t entry) {
  return CameraShot(kCameraShotTable.get() + CameraShot::kBytes * entry);
}

bool shot_table_exists() { return kCameraShotTable.get() != 0 && kSpaceCameraPointer.get() != 0; }

bool is_shot_kind(std::int32_t kind) {
  return kind >= 0 && kind < static_cast<std::int32_t>(kShotKinds);
}

bool can_be_shown(std::uint32_t subject) {
  return subject != 0 && ShipRecord(subject).removed().get() == 0;
}

// A shot is live while its expiry is later than the clock and free once the
// clock has passed it.
bool is_live_shot(std::int32_t expiry) { return !game_clock_reached(expiry); }
// Not the opposite of live: with expiry 500, a clock of 499 means live, 501 free and 500 neither,
// so an entry is not reused in the tick in which it ends.
bool is_free_shot(std::int32_t expiry) { return game_clock_passed(expiry); }

// The state returns to 0, so a routine does not start from what the entry's former shot left
// there.
void fill_shot(const CameraShot& shot, std::uint32_t routine, std::uint32_t subject,
               std::int32_t kind, std::int32_t priority, std::int32_t expiry) {
  shot.expiry().set(expiry);
  shot.subject().set(subject);
  shot.kind().set(kind);
  shot.priority().set(priority);
  shot.state().set(0);
  shot.routine().set(routine);
}

// Ends the game rather than return 0, so callers store the result unchecked. The failure names the
// line after the allocation: 309 for the table, 312 for the camera.
std::uint32_t allocate_camera_block(std::uint32_t bytes, std::uint32_t line,
                                    std::uint32_t message) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, line);
  if (block == 0)
    fail_with_data_message(GameFn::camera_create, message, line + 1, kCameraOutOfMemoryExitCode);
  return block;
}

}  // namespace

void camera_create() {
  if (kCameraShotTable.get() != 0) game_call<GameFn::camera_free>();
  kCameraShotTable.set(
      allocate_camera_block(kTableBytes, kShotTableAllocationLine, kNoTableMessage));
  kSpaceCameraPointer.set(
      allocate_camera_block(SpaceCamera::kBytes, kCameraAllocationLine, kNoCameraMessage));
  game_call<GameFn::memset>(kSpaceCameraPointer.get(), 0u, SpaceCamera::kBytes);
  game_call<GameFn::camera_clear_forced_shot>();
}

void camera_free() {
  if (kCameraShotTable.get() == 0) return;
  game_call<GameFn::mem_free>(kCameraShotTable.get(), kNoSourceFile, kShotTableFreeLine);
  // Zeroing each pointer after its release tells the other operations that the block is gone, and
  // makes a second call return at once.
  kCameraShotTable.set(0);
  if (kSpaceCameraPointer.get() == 0) return;
  game_call<GameFn::mem_free>(kSpaceCameraPointer.get(), kNoSourceFile, kCameraFreeLine);
  kSpaceCameraPointer.set(0);
}

void camera_force_shot(std::uint32_t subject, std::int32_t kind) {
  if (!is_shot_kind(kind) || !can_be_shown(subject) || !shot_table_exists()) return;
  game_call<GameFn::camera_clear_forced_shot>();
  write_forced_shot(subject, kind);
}

// The kind indexes the routine table unchecked, so a caller that does not come through
// `camera_force_shot` must pass one from 0 to 18. Whatever entry 0 held, live or not, is lost.
void write_forced_shot(std::uint32_t subject, std::int32_t kind) {
  if (kCameraShotTable.get() == 0) return;
  fill_shot(shot_entry(kForcedEntry), shot_kind_routine(static_cast<std::uint32_t>(kind)).get(),
            subject, kind, kForcedShotPriority, game_clock_after(kForcedShotTime));
}

void camera_request_shot(std::uint32_t subject, std::int32_t kind, std::int32_t priority) {
  if (Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() == 0) return;
  if (!can_be_shown(subject) || !is_shot_kind(kind) || !shot_table_exists()) return;
  // The per-subject arrays hold the eight scene slots and nothing beyond.
  const std::int32_t scene_index = ShipRecord(subject).scene_index().get();
  if (scene_index < 0 || scene_index >= static_cast<std::int32_t>(ShipList::kShipSlots)) return;
  const auto slot = static_cast<std::uint32_t>(scene_index);
  if (is_live_shot(shot_request_expiry(slot).get()) && shot_request_priority(slot).get() < priority)
    return;

  std::uint32_t entry = 0;
  // The search starts at entry 0, so a request can land in the entry that a later forced shot
  // overwrites.
  while (entry < CameraShot::kTableEntries && !is_free_shot(shot_entry(entry).expiry().get())) {
    ++entry;
    rt_poll_if_requested();
  }
  if (entry == CameraShot::kTableEntries) {
    game_call<GameFn::debug_printf>(kTableFullFormat);
    return;
  }

  // A second table translates the requested kind. The shot keeps the translated kind even when it
  // is out of range; only the routine lookup then falls back to kind 0.
  const std::int32_t recorded_kind = shot_kind_recorded(static_cast<std::uint32_t>(kind)).get();
  const std::uint32_t routine_kind =
      is_shot_kind(recorded_kind) ? static_cast<std::uint32_t>(recorded_kind) : 0;
  const CameraShot shot = shot_entry(entry);
  fill_shot(shot, shot_kind_routine(routine_kind).get(), subject, recorded_kind, priority,
            game_clock_after(kRequestedShotTime));
  // Recorded only once the shot is in the table, so a request dropped for lack of room does not
  // hold back later ones.
  shot_request_expiry(slot).set(shot.expiry().get());
  shot_request_priority(slot).set(priority);
}

void camera_clear_forced_shot() {
  if (kCameraShotTable.get() != 0) shot_entry(kForcedEntry).routine().set(0);
}

void camera_drop_ship_shots(std::uint32_t ship) {
  if (kCameraShotTable.get() == 0) return;
  for (std::uint32_t entry = 0; entry < CameraShot::kTableEntries; ++entry) {
    const CameraShot shot = shot_entry(entry);
    if (shot.subject().get() == ship) {
      shot.expiry().set(0);
      shot.subject().set(0);
      shot.routine().set(0);
      shot.priority().set(0);
    }
    rt_poll_if_requested();
  }
  // Chosen again at once, as the camera may still point at an entry just emptied.
  game_call<GameFn::camera_shot_upkeep>();
}

void camera_shot_upkeep() {
  if (!shot_table_exists()) return;
  std::uint32_t best = 0;
  std::int32_t best_priority = kNoPriority;
  for (std::uint32_t entry = 0; entry < CameraShot::kTableEntries; ++entry) {
    const CameraShot shot = shot_entry(entry);
    // Widened to 64 bits because the absolute value of the lowest 32-bit number does not fit in
    // 32. Both directions count: an expiry 20000 ahead or behind is set to the clock and so is not
    // live in this pass.
    if (std::abs(static_cast<std::int64_t>(game_clock_until(shot.expiry().get()))) >
        kStaleShotDistance)
      shot.expiry().set(static_cast<std::int32_t>(game_clock()));
    // The strict comparison gives equal priorities to the lowest entry, and starting at -1 lets a
    // priority of 0 win.
    if (is_live_shot(shot.expiry().get()) && best_priority < shot.priority().get()) {
      best = shot.address();
      best_priority = shot.priority().get();
    }
    rt_poll_if_requested();
  }
  if (best == 0) {
    const CameraShot shot = shot_entry(kForcedEntry);
    fill_shot(shot, shot_kind_routine(static_cast<std::uint32_t>(kDefaultShotKind)).get(),
              ShipList(kShipListPointer.get()).player().get(), kDefaultShotKind,
              kDefaultShotPriority, game_clock_after(kDefaultShotTime));
    best = shot.address();
  }
  const SpaceCamera camera(kSpaceCameraPointer.get());
  camera.shot().set(best);
  camera.kind().set(CameraShot(best).kind().get());
}
