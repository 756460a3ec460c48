/*
 * Lays out guest memory for a span routine, enters the routine the way its guest caller would, and
 * keeps what the tests need to judge the outcome. `SetUp` fills the buffers and tables, `set_up`
 * turns a `Triangle` into guest records and a script on the host side, and `run` or
 * `run_case_body` then enters the routine. When the routine asks for the next scanline, the call
 * lands in a fake that steps through the script and rewrites the `EdgeRecord`. The script is
 * shared by the whole file, so `set_up` has to come before the routine is entered. Snapshots let a
 * test start again from the same memory and compare two outcomes byte by byte.
 */
#include "tests/game/spans/span_test.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <utility>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/bytes.h"

namespace {

// The colour tables of the game, with room behind them for blend sums that
// pass the end of the inverse table.
constexpr std::uint32_t kColourTablesStart = 0x63C000;
constexpr std::uint32_t kColourTablesEnd = 0x670000;

// A walk has 0x20000 bytes on either side of this point, so steps may be negative as well as
// positive before they leave the random bytes.
constexpr std::uint32_t kRunMiddle = SpanTest::kRunBytes / 2;

struct EdgeAdvanceScript {
  Triangle triangle;
  std::size_t calls = 0;
  std::vector<std::uint32_t> returns;
};
// This has to be global: the fake is bound as a plain function in a template argument and has no
// fixture object to reach.
EdgeAdvanceScript g_script;

struct Region {
  const char* name;
  std::uint32_t start;
  std::uint32_t bytes;
};

// `SpanState` and the `EdgeRecord` lie in one stretch of guest memory.
constexpr std::uint32_t kStateStart = 0x636E14;
constexpr std::uint32_t kStateEnd = 0x6370E8;

// A snapshot holds one entry for each region in this order, and `restore` and `first_difference`
// pair the two by index.
const Region kRegions[] = {
    {"window", SpanTest::kWindow, SpanTest::kWindowBytes},
    {"depth buffer", SpanTest::kDepthBuffer, SpanTest::kDepthBytes},
    {"row flags", RowFlags::kBase, SpanTest::kRowFlagCount},
    {"span state", kStateStart, kStateEnd - kStateStart},
};

void write_scanline(const Scanline& line) {
  kEdgeRecord.colour().set(line.colour);
  kEdgeRecord.xl().set(line.x_left);
  kEdgeRecord.xr().set(line.x_right);
  kEdgeRecord.depth().set(line.depth);
  kEdgeRecord.light().fraction().set(line.light_fraction);
  kEdgeRecord.light().row().set(line.light_row);
  kEdgeRecord.fog().fraction().set(line.fog_fraction);
  kEdgeRecord.fog().row().set(line.fog_row);
  kEdgeRecord.u_fraction().set(line.u_fraction);
  kEdgeRecord.v_fraction().set(line.v_fraction);
  kEdgeRecord.texel().set(line.texel);
  kEdgeRecord.translucency_row_on_screen().set(line.translucency_on_screen);
  kEdgeRecord.translucency_row_new().set(line.translucency_new);
}

// Call n (from 0) moves on to scanline n + 1, since scanline 0 was already written by `set_up`.
// With three scanlines and no `advances` the results are 1, 1, 0, and the last call leaves the
// record alone. With explicit `advances`, calls past their end give 0, and a nonzero result with
// no scanline left still goes back to the routine but writes nothing.
std::uint32_t scripted_edge_advance() {
  const std::size_t call = g_script.calls++;
  const Triangle& triangle = g_script.triangle;
  const std::uint32_t result =
      triangle.advances.empty() ? (call + 1 < triangle.scanlines.size() ? 1 : 0)
      : call < triangle.advances.size() ? triangle.advances[call]
                                         : 0;
  if (result != 0 && call + 1 < triangle.scanlines.size())
    write_scanline(triangle.scanlines[call + 1]);
  return result;
}

std::uint32_t fake_edge_advance() {
  // On entry esp still points at the return address, so it has to be read before anything moves
  // the stack.
  g_script.returns.push_back(rd32(g_cpu.esp));
  return scripted_edge_advance();
}

// The scan set-up calls the span routine through the map; its own entry
// names it as the caller.
std::uint32_t scan_set_up(unsigned group) {
  return guest_address_of(span_group(group).depth_tested ? GameFn::start_spans_depth
                                                         : GameFn::start_spans);
}

}  // namespace

void SpanTest::SetUp() {
  GuestMachineTest::SetUp();
  fill_random(kWindow, kWindowBytes);
  fill_random(kTexture, kRunBytes);
  fill_random(kLightRows, kRunBytes);
  fill_random(kFogRows, kRunBytes);
  fill_random(kColourTablesStart, kColourTablesEnd - kColourTablesStart);
  for (std::uint32_t row = 0; row < kRowFlagCount; ++row) wr8(flag_at(row), 1);
  kRenderWindow.pitch().set(kWindowPitch);
  kCamera.depth_pitch().set(kDepthPitch);
  kCamera.buffer_width().set(kDepthPitch);
  SpanState::edge_record.set(kEdgeRecord.address());
  // The state holds the guest address of the real edge advance; the fake installed below answers
  // at that address, so a call through this pointer reaches it too.
  SpanState::edge_advance.set(guest_address_of(GameFn::advance_edges_right));
  poke_switch_mode_tables();
  fakes_.install(GameFn::advance_edges_right, &game_function<&fake_edge_advance>);
  g_script = {};
}

void SpanTest::TearDown() {
  // The fakes are taken out while the guest machine still stands, in the reverse order of the
  // set-up.
  fakes_.clear();
  GuestMachineTest::TearDown();
}

// The right edge is exclusive: `scanline(3, 5)` runs from 0x30000 to 0x80000 and covers columns 3
// to 7. A width of 0 gives two equal edges, an empty scanline.
Scanline SpanTest::scanline(std::int32_t first, std::int32_t width) {
  Scanline line;
  line.x_left = column_edge(first);
  line.x_right = column_edge(first + width);
  line.light_row = kLightRows + kRunMiddle;
  line.fog_row = kFogRows + kRunMiddle;
  line.texel = kTexture + kRunMiddle;
  line.translucency_on_screen = kTranslucencyRowA;
  line.translucency_new = kTranslucencyRowB;
  return line;
}

// Needs at least one scanline, as the first goes straight into the `EdgeRecord` at the end. The
// call counter and the noted return addresses start afresh here.
void SpanTest::set_up(const Triangle& triangle, unsigned group) {
  g_script = {};
  g_script.triangle = triangle;
  const bool doubled = span_group(group).doubled;
  // In a doubled group a 3D row takes two window rows, so first row 1 starts 512 bytes into the
  // window instead of 256. The depth row and the row flag count 3D rows in both cases.
  const std::uint32_t line_pitch = doubled ? 2 * kWindowPitch : kWindowPitch;
  kCamera.line_pitch().set(static_cast<std::int32_t>(line_pitch));
  SpanState::screen_row.set(kWindow + triangle.first_row * line_pitch);
  SpanState::depth_row.set(depth_at(triangle.first_row, 0));
  SpanState::row_flag.set(flag_at(triangle.first_row));
  // Only a negative count means "use the number of scanlines"; a count of 0 is passed on as 0.
  SpanState::row_budget.set(static_cast<std::int32_t>(
      triangle.line_count >= 0 ? triangle.line_count : std::ssize(triangle.scanlines)));
  const TriangleSteps& steps = triangle.steps;
  kEdgeRecord.depth_step_x().set(static_cast<std::int32_t>(steps.depth));
  SpanState::u_step_x_fraction.set(steps.u_fraction);
  SpanState::v_step_x_fraction.set(steps.v_fraction);
  SpanState::texel_step_x.set(static_cast<std::int32_t>(steps.texel));
  SpanState::v_carry_step.set(static_cast<std::int32_t>(steps.v_carry));
  SpanState::light_step_x_rows.set(static_cast<std::int32_t>(steps.light_rows));
  SpanState::light_step_x_fraction.set(steps.light_fraction);
  SpanState::fog_step_x_rows.set(static_cast<std::int32_t>(steps.fog_rows));
  SpanState::fog_step_x_fraction.set(steps.fog_fraction);
  // A nonzero u fraction step alone gives mode 1, a v step alone 2, both 3 and neither 0. A mode
  // given by the test wins even when it disagrees with the steps.
  SpanState::texture_stepping.set(triangle.mode.value_or((steps.u_fraction != 0 ? 1u : 0u) |
                                                         (steps.v_fraction != 0 ? 2u : 0u)));
  write_scanline(triangle.scanlines.front());
}

void SpanTest::run(const SpanEntry& entry) {
  const std::uint32_t caller = scan_set_up(entry.group);
  game_call_address_from(caller, caller, address_of(entry));
}

// The frame of the group with the depth test: locals by the kind, and the
// depth step in ebx (kind 10) or ebp; the group without it has neither.
void SpanTest::run_case_body(const SpanEntry& entry, const GeneralRegisters& saved,
                             std::uint32_t depth_step) {
  const bool depth_tested = entry.group == 4;
  const std::uint32_t locals = !depth_tested ? 0 : entry.kind == 10 ? 56 : entry.kind == 13 ? 48 : 52;
  const std::uint32_t caller = scan_set_up(entry.group);
  g_cpu.esp -= 20;
  // The words go in upwards from esp: ebp at +0, edi at +4, esi at +8, ebx at +12 and the return
  // address at +16. The locals are then opened below them, so with 56 bytes of locals the return
  // address ends up at esp + 72.
  poke_words(g_cpu.esp, {saved.ebp, saved.edi, saved.esi, saved.ebx, caller});
  g_cpu.esp -= locals;
  if (depth_tested) (entry.kind == 10 ? g_cpu.ebx : g_cpu.ebp) = depth_step;
  // Entered as the dispatch's computed jump goes on, returning to the caller.
  g_pending_return = caller;
  rt_jump_indirect(address_of(entry), caller);
}

const std::vector<std::uint32_t>& SpanTest::edge_advance_returns() { return g_script.returns; }

// Rewinds the call count but not the `EdgeRecord`, which still holds the last scanline written. A
// second pass over the same triangle also needs the record put back, for instance by `restore`.
void SpanTest::restart_edge_advance() {
  g_script.calls = 0;
  g_script.returns.clear();
}

std::uint32_t SpanTest::advance_edges() { return scripted_edge_advance(); }

std::uint32_t SpanTest::flag_at(std::uint32_t row) { return RowFlags::kBase + row; }

// Takes one draw for every four bytes, low byte first, so 0x11223344 is stored as 44 33 22 11. A
// length that is no multiple of four drops the rest of its last draw. The contents depend on all
// earlier draws, so changing the order or size of a fill changes the bytes of those after it.
void SpanTest::fill_random(std::uint32_t address, std::uint32_t bytes) {
  Bytes data(bytes);
  for (std::size_t at = 0; at < data.size(); at += 4) {
    const auto word = static_cast<std::uint32_t>(random_());
    for (std::size_t b = 0; b < 4 && at + b < data.size(); ++b)
      data[at + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  poke_bytes(address, data);
}

Snapshot take_snapshot() {
  Snapshot snapshot;
  for (const Region& region : kRegions) snapshot.push_back(peek_bytes(region.start, region.bytes));
  return snapshot;
}

void restore(const Snapshot& snapshot) {
  for (std::size_t i = 0; i < std::size(kRegions); ++i)
    poke_bytes(kRegions[i].start, snapshot[i]);
}

// Both snapshots need an entry of full size for each region. The address and both byte values are
// printed in hexadecimal, as `std::hex` stays in force on the stream.
std::string first_difference(const Snapshot& actual, const Snapshot& expected) {
  if (actual == expected) return {};
  for (std::size_t i = 0; i < std::size(kRegions); ++i) {
    for (std::uint32_t at = 0; at < kRegions[i].bytes; ++at) {
      if (actual[i][at] == expected[i][at]) continue;
      std::ostringstream text;
      text << kRegions[i].name << " at " << std::hex << kRegions[i].start + at << ": "
           << int{actual[i][at]} << ", expected " << int{expected[i][at]};
      return text.str();
    }
  }
  return {};
}

// eax, ecx and edx are not compared, so a routine may leave anything in them.
void expect_registers_kept(const GuestCpuState& before, const std::string& what) {
  EXPECT_EQ(g_cpu.ebx, before.ebx) << what;
  EXPECT_EQ(g_cpu.esi, before.esi) << what;
  EXPECT_EQ(g_cpu.edi, before.edi) << what;
  EXPECT_EQ(g_cpu.ebp, before.ebp) << what;
  EXPECT_EQ(g_cpu.esp, before.esp) << what;
}

Triangle triangle_of(std::vector<Scanline> scanlines, std::uint32_t first_row) {
  Triangle triangle;
  triangle.scanlines = std::move(scanlines);
  triangle.first_row = first_row;
  return triangle;
}

std::vector<SpanEntry> span_routines() {
  std::vector<SpanEntry> routines;
  std::copy_if(kSpanEntries.begin(), kSpanEntries.end(), std::back_inserter(routines),
               [](const SpanEntry& entry) { return !is_case_body(entry); });
  return routines;
}

std::string name_of(const SpanEntry& entry) { return game_function_info(entry.function).name; }

void PrintTo(const SpanEntry& entry, std::ostream* out) { *out << name_of(entry); }
