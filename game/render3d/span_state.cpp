/*
 * Picks the guest routine that fills a triangle's spans, by table and then by entry, and finds the
 * row flags in use. Both only look values up.
 */
#include "game/render3d/span_state.h"

#include "game/render3d/camera.h"
#include "runtime/host/hires_pass.h"

namespace {

// Four entries per mode, one for each light and fog combination: 48 / 4 = 12 modes.
constexpr std::uint32_t kModesInTables = kSpanRoutineTableEntries / 4;

std::uint32_t span_routine_table(DepthTest depth, std::int32_t detail_level,
                                 std::uint32_t mode_word) {
  // Untested depth, single pixels and a clear blend bit give 4 + 2 + 1 = 7, the last table.
  const std::uint32_t index = (depth == DepthTest::untested ? 4 : 0) +
                              (detail_level == kDoubledPixelDetail ? 0 : 2) +
                              ((mode_word & kBlendBit) != 0 ? 0 : 1);
  return kSpanRoutineTables + kSpanRoutineTableBytes * index;
}

}  // namespace

std::uint32_t span_routine(DepthTest depth, std::int32_t detail_level, std::uint32_t mode_word,
                           bool light_varies, bool fog_varies) {
  const std::uint32_t mode = polygon_mode(mode_word);
  // A larger mode would read past its table into the next.
  if (mode >= kModesInTables) return 0;
  const PolygonAttributes stepped = span_step_attributes(mode);
  const std::uint32_t entry =
      4 * mode + (stepped.light && light_varies ? 2 : 0) + (stepped.fog && fog_varies ? 1 : 0);
  return rd32(span_routine_table(depth, detail_level, mode_word) + 4 * entry);
}

std::uint32_t row_flag_base() {
  const std::uint32_t pass_flags = rt_hires_row_table();
  return pass_flags != 0 ? pass_flags : RowFlags::kBase;
}
