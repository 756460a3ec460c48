/*
 * Clears the per-row flags before a 3D pass.
 */
#include "game/render3d/pass_start.h"

#include <algorithm>

#include "game/render3d/camera.h"
#include "game/render3d/span_state.h"
#include "game/screen/guest_runs.h"

std::uint32_t N_hr_begin() {
  // A negative height would become a huge unsigned length.
  const std::int32_t rows = std::max(kCamera.buffer_height().get(), 0);
  fill_guest_run(row_flag_base(), 0, static_cast<std::uint32_t>(rows));
  return 0;
}
