// A guest machine with the sound driver's functions bound and the mixer
// reset: helpers write sample records into guest memory, call the driver's
// entries as the game does and mix directly into a buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/guest_machine_test.h"

// What a sample record says, with the values a plain sample has.
struct TestSample {
  std::vector<std::uint8_t> bytes;
  std::uint32_t flags = 0x20;  // 8-bit
  std::uint32_t channels = 2;  // mono
  std::uint32_t volume = 0x7FFF;
  std::uint32_t callback = 0;
  std::uint32_t pitch = 0;
  std::uint16_t pan = 0;
};

struct StereoFrame {
  std::int16_t left;
  std::int16_t right;
  bool operator==(const StereoFrame&) const = default;
};

// The game's sample callback, whose slot the tests lend to callbacks of their
// own.
inline constexpr std::uint32_t kSampleDoneCallback = 0x4235BC;

class SoundTest : public GuestMachineTest {
 public:
  // Where the helpers write the sample record and its bytes.
  static constexpr std::uint32_t kRecord = 0x20000;
  static constexpr std::uint32_t kSampleData = 0x30000;
  static constexpr std::uint32_t kFlatSelector = 0x18;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the record at kRecord and its bytes at kSampleData.
  static void write_sample(const TestSample& sample);

  // The driver's entries, called through the function table as game code
  // calls them.
  static std::uint32_t start(const TestSample& sample);
  static std::uint32_t continue_with(std::uint32_t handle, const TestSample& sample);
  static void open_driver();

  // One audio callback of `frames` frames.
  static std::vector<StereoFrame> mix(std::size_t frames);
};

// The runtime's sound as each test starts it: no voice, full master volume.
void reset_test_sound();
// Audio closed and every voice stopped, as each test leaves it.
void stop_test_sound();
// The driver opened as the game's start-up opens it.
void open_test_driver();
// One audio callback of `frames` frames.
std::vector<StereoFrame> mix_test_audio(std::size_t frames);
// The game's timer chain calling the timer routine that the driver handed
// out at its initialisation.
void run_timer_routine();

// Unsigned 8-bit bytes 0, 1, 2, ... that read back as their index.
std::vector<std::uint8_t> counting_bytes(std::size_t count);
// The left channel of a mixed 8-bit mono ramp at full volume, centre pan:
// the source frame index that each output frame took.
std::vector<int> source_indexes(const std::vector<StereoFrame>& frames);
