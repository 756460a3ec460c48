#include "game/render3d/pass_start.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/span_state.h"
#include "game/screen/guest_runs.h"
#include "runtime/host/hires_pass.h"

std::uint32_t N_hr_begin() {
  const std::uint32_t pass_flags = rt_hires_row_table();
  const std::uint32_t base = pass_flags != 0 ? pass_flags : RowFlags::kBase;
  const std::int32_t rows = std::max(kCamera.buffer_height().get(), 0);
  fill_guest_run(base, 0, static_cast<std::uint32_t>(rows));
  return 0;
}
