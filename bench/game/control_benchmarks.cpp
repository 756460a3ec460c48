// The control system's work in every pass of every screen, beside a memcpy of
// the frame: a redraw pass over 200 buttons with nothing to draw, a pass in
// which a third of them move (a few of them opaque), and the sort of 256
// controls by layer when the table is nearly in order and when it is in
// reverse.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kPicture = 0x00600000;
constexpr std::uint32_t kResult = 0x00601000;
constexpr std::uint32_t kSortSlots = 0x00602000;
constexpr std::uint32_t kSortRecords = 0x00603000;
constexpr std::uint32_t kButtonCount = 200;
constexpr std::uint32_t kSortCount = 256;
constexpr std::int16_t kPictureWidth = 24;
constexpr std::int16_t kPictureHeight = 16;

// 200 buttons of 24 x 16 pixels on a grid under the screen root, each keeping
// its background, every tenth opaque; made once.
std::vector<std::uint32_t>& buttons() {
  static std::vector<std::uint32_t> made;
  if (!made.empty()) return made;
  start_video_machine();
  VideoFixture::poke_drawing_image();
  static GameFunctionFakes neighbours;
  neighbours.install(dialog_fake_bindings());
  poke_control_case_tables();
  wr16(kPicture, kPictureWidth);
  wr16(kPicture + 2, kPictureHeight);
  for (std::uint32_t i = 0; i < std::uint32_t(kPictureWidth * kPictureHeight); ++i)
    wr8(kPicture + 4 + i, static_cast<std::uint8_t>(0x20 + i));
  game_call<GameFn::init_screen_root>();
  for (std::uint32_t i = 0; i < kButtonCount; ++i) {
    const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
    const auto x = static_cast<std::int32_t>(20 + (i % 20) * 30);
    const auto y = static_cast<std::int32_t>(20 + (i / 20) * 40);
    game_call<GameFn::create_button>(button, kScreenRoot, x, y, x + kPictureWidth - 1,
                                     y + kPictureHeight - 1, kPicture, kPicture, kPicture, 0u);
    UiControl(button).add_flags(kControlKeepsBackground | kControlMoved |
                                (i % 10 == 0 ? kControlOpaque : 0));
    made.push_back(button);
  }
  game_call<GameFn::redraw_controls>(kResult);
  return made;
}

void MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(VideoFixture::kWidth * VideoFixture::kHeight, 0x5A);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyFrame);

void RedrawNothingToDraw(benchmark::State& state) {
  buttons();
  for (auto _ : state) game_call<GameFn::redraw_controls>(kResult);
}
BENCHMARK(RedrawNothingToDraw);

void RedrawAThirdMoving(benchmark::State& state) {
  const std::vector<std::uint32_t>& made = buttons();
  std::int16_t step = 1;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < made.size(); i += 3) {
      const UiControl button(made[i]);
      wr16(button.placement(), static_cast<std::uint16_t>(rds16(button.placement()) + step));
      wr16(button.placement() + 4,
           static_cast<std::uint16_t>(rds16(button.placement() + 4) + step));
      button.add_flags(kControlErase | kControlMoved | kControlRedraw);
    }
    step = static_cast<std::int16_t>(-step);
    game_call<GameFn::redraw_controls>(kResult);
  }
}
BENCHMARK(RedrawAThirdMoving);

// Slots of 256 records whose layers run down from -100, with every 32nd pair
// swapped (nearly in order) or running up (in reverse).
std::vector<std::uint32_t> sort_slots(bool reverse) {
  buttons();
  std::vector<std::uint32_t> slots(kSortCount);
  for (std::uint32_t i = 0; i < kSortCount; ++i) {
    const std::uint32_t record = kSortRecords + UiControl::kBytes * i;
    const auto layer = static_cast<std::int32_t>(i);
    UiControl(record).layer().set(reverse ? -1000 + layer : -100 - layer);
    slots[i] = record;
  }
  if (!reverse)
    for (std::uint32_t i = 0; i + 1 < kSortCount; i += 32) std::swap(slots[i], slots[i + 1]);
  return slots;
}

void SortControls(benchmark::State& state) {
  const std::vector<std::uint32_t> slots = sort_slots(state.range(0) != 0);
  const std::uint32_t compare = guest_address_of(GameFn::compare_control_layers);
  for (auto _ : state) {
    guest_copy_in(kSortSlots, slots.data(), slots.size() * 4);
    game_call<GameFn::sort_control_table>(kSortSlots, kSortCount, 4u, compare);
  }
}
BENCHMARK(SortControls)->ArgName("reverse")->Arg(0)->Arg(1);

std::string reference_of(const std::string& name) {
  return name == "MemcpyFrame" ? std::string{} : "MemcpyFrame";
}

}  // namespace

int main(int argc, char** argv) { return bench_support::run_with_ratios(argc, argv, reference_of); }
