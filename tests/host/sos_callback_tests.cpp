#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/host/sound_test.h"

namespace {

using SampleCallbacks = SoundTest;

struct CallbackCall {
  std::uint32_t driver, action, handle;
  std::uint32_t return_address, return_selector;
  std::uint32_t esp;
  bool operator==(const CallbackCall&) const = default;
};

std::vector<CallbackCall> g_calls;

void record_call(std::uint32_t driver, std::uint32_t action, std::uint32_t handle) {
  g_calls.push_back({driver, action, handle, rd32(g_cpu.esp), rd32(g_cpu.esp + 4), g_cpu.esp});
  g_cpu.ebx = 0xBAD;  // the driver puts the game's registers back
  g_cpu.ds = 0x99;
}

// A timer tick inside the callback reaches the driver's timer routine again.
void record_call_and_tick(std::uint32_t driver, std::uint32_t action, std::uint32_t handle) {
  record_call(driver, action, handle);
  const std::uint32_t esp = g_cpu.esp;
  run_timer_routine();
  EXPECT_EQ(g_cpu.esp, esp) << "the far return frame comes off";
}

// The game's answer to a warning, the buffer in the record queued again,
// comes only after the audio thread has played the voice out.
void answer_after_running_out(std::uint32_t driver, std::uint32_t action, std::uint32_t handle) {
  record_call(driver, action, handle);
  mix_test_audio(3);
  game_call<GameFn::rt_sos_continue_sample>(driver, handle, SampleCallbacks::kRecord,
                                            SampleCallbacks::kFlatSelector);
}

std::vector<std::uint32_t> actions_of(const std::vector<CallbackCall>& calls) {
  std::vector<std::uint32_t> actions;
  for (const CallbackCall& call : calls) actions.push_back(call.action);
  return actions;
}

TestSample fed_sample(std::size_t frames) {
  TestSample sample;
  sample.bytes = counting_bytes(frames);
  sample.flags = 0x420;
  sample.pitch = 0x20000;  // one source frame per output frame
  sample.callback = kSampleDoneCallback;
  return sample;
}

}  // namespace

TEST_F(SampleCallbacks, GoThroughTheMapWithTheirArgumentsAndAFarReturnToTheRuntime) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call, ReturnFrame::far_call>);
  open_driver();
  start(fed_sample(2));
  g_cpu.esp = 0x7FFF02;
  g_cpu.ebx = 0x1234;
  g_cpu.ds = 0x18;
  g_calls.clear();
  run_timer_routine();
  // From 0x7FFEFA (after the far call): aligned, 76 bytes lower, a far frame.
  EXPECT_EQ(g_calls, (std::vector<CallbackCall>{{0, 0, 0, kMagicCallbackReturn, 0x10, 0x7FFEA4}}));
  EXPECT_EQ(g_cpu.esp, 0x7FFF02u);
  EXPECT_EQ(g_cpu.ebx, 0x1234u);
  EXPECT_EQ(g_cpu.ds, 0x18);
}

TEST_F(SampleCallbacks, AFedVoiceIsWarnedOnceAndReportedFreeWhenItRunsOut) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call, ReturnFrame::far_call>);
  open_driver();
  const std::uint32_t handle = start(fed_sample(2));
  g_calls.clear();
  run_timer_routine();
  run_timer_routine();
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{0}));
  mix(3);  // plays both frames and runs out after the warning
  run_timer_routine();
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(g_calls.back().handle, handle);
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, handle), 1u);
}

TEST_F(SampleCallbacks, AVoiceFedOnlyAfterItRanOutPlaysOnAndIsWarnedAgain) {
  // The game answers every warning with the same buffer again, but the audio
  // thread plays past the end before the answer comes, as on a busy machine.
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&answer_after_running_out, ReturnFrame::far_call>);
  open_driver();
  const std::uint32_t handle = start(fed_sample(2));
  g_calls.clear();
  for (int round = 0; round < 3; ++round) {
    run_timer_routine();
    // The answer plays from its first frame.
    EXPECT_EQ(source_indexes(mix(2)), (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{0, 0, 0}));
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, handle), 0u);
  EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), 8u);
}

TEST_F(SampleCallbacks, TheLastBufferIsWarnedOnceLessThan7056OutputFramesAreLeft) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call, ReturnFrame::far_call>);
  open_driver();
  start(fed_sample(8000));
  g_calls.clear();
  mix(944);  // 7056 frames left: 0.16 s
  run_timer_routine();
  EXPECT_TRUE(g_calls.empty());
  mix(1);
  run_timer_routine();
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{0}));
}

TEST_F(SampleCallbacks, ALoopingVoiceReportsEachWrapOnceAtTheNextRun) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call, ReturnFrame::far_call>);
  open_driver();
  TestSample sample = fed_sample(8000);
  sample.flags |= 0x4000;
  start(sample);
  g_calls.clear();
  mix(8010);
  run_timer_routine();
  run_timer_routine();
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{1}));
  mix(8000);
  run_timer_routine();
  EXPECT_EQ(actions_of(g_calls), (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(SampleCallbacks, ACallbackAtUnknownCodeIsLoggedAndSkipped) {
  set_env("MX_SOSLOG", "1");
  open_driver();
  TestSample sample = fed_sample(2);
  sample.callback = 0x410004;  // inside a function, no entry
  start(sample);
  run_timer_routine();
  EXPECT_EQ(log_count("sos cb: h=0 action=0 cb=00410004\n"), 1u);
  EXPECT_EQ(log_count("sound: callback to unknown code 00410004\n"), 1u);
}

TEST_F(SampleCallbacks, TheTimerRoutineReachedFromACallbackReturnsAtOnce) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call_and_tick, ReturnFrame::far_call>);
  open_driver();
  start(fed_sample(2));
  start(fed_sample(2));
  g_calls.clear();
  const std::uint32_t esp = g_cpu.esp;
  run_timer_routine();
  EXPECT_EQ(g_cpu.esp, esp);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].handle, 0u);
  EXPECT_EQ(g_calls[1].handle, 1u);
  // Both calls come from the outer run, at the same depth.
  EXPECT_EQ(g_calls[0].esp, g_calls[1].esp);
}

TEST_F(SampleCallbacks, NothingIsReportedWhileTheDriverIsClosed) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&record_call, ReturnFrame::far_call>);
  open_driver();
  game_call<GameFn::rt_sos_uninit_driver>();
  start(fed_sample(2));
  g_calls.clear();
  run_timer_routine();
  EXPECT_TRUE(g_calls.empty());
}
