/*
 * Owns the shot table's memory and the ways entries are given up. Firing claims entries and the
 * per-frame update stops early once it has seen as many as the in-flight count, so the count must
 * match the entries in use.
 */
#include "game/space/weapons/shot_table.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"

namespace {

constexpr std::uint32_t kShotTableBytes = SpaceShot::kBytes * SpaceShot::kTableEntries;

// Texts of the game's data.
constexpr std::uint32_t kShotTableSource = 0x4FB9F0;
constexpr std::uint32_t kShotTableLine = 358;
constexpr AssertionFailure kNoShotTable = {0x4FBA1F, 0x4FBA05, 0x4FBA38, 0x4FBA23, 361, 0x4FBA5C};
constexpr std::uint32_t kShotTableEndExitCode = 0;

}  // namespace

void end_space_shot(const SpaceShot& shot) {
  shot.in_use().set(0);
  // Held at 0 so that the count never turns negative.
  kSpaceShotsInFlight.set(std::max(kSpaceShotsInFlight.get() - 1, 0));
}

void space_shots_alloc() {
  const std::uint32_t table =
      game_call<GameFn::mem_alloc_3>(kShotTableBytes, kShotTableSource, kShotTableLine);
  kSpaceShotTable.set(table);
  if (table == 0) fail_assertion(GameFn::space_shots_alloc, kShotTableEndExitCode, kNoShotTable);
  // Zeroing leaves every entry with in_use 0, thus free.
  game_call<GameFn::memset>(table, 0, kShotTableBytes);
}

void space_shots_free() {
  game_call<GameFn::mem_release>(kSpaceShotTable.get());
  kSpaceShotTable.set(0);
}

void space_shots_cancel_for_ship(std::uint32_t ship) {
  std::int32_t in_use = 0;
  for (std::uint32_t index = 0; index < SpaceShot::kTableEntries; ++index) {
    const SpaceShot shot = space_shot(index);
    // Free entries may still name this ship; clearing them again is harmless because the count is
    // rebuilt, not decremented.
    if (shot.shooter().get() == ship) shot.in_use().set(0);
    if (shot.in_use().get() != 0) ++in_use;
  }
  kSpaceShotsInFlight.set(in_use);
}
