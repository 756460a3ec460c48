// A guest machine for the game's sound layer: the layer set up as the game's
// start-up leaves it, sounds served as resource members from host memory,
// the shell's heap fake, guarded (a write past a block or a block left
// allocated shows), the busy cursor and the shell's services faked, and
// recording fakes of the sound driver's functions and the ADPCM decoders.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

inline constexpr std::uint16_t kGameCodeSegment = 0x10;
inline constexpr std::uint16_t kGameDataSegment = 0x18;

// The layer as `sound_init` leaves it: effects on at full volume, the four
// slots free with no handles, a driver of 16-bit samples and two channels,
// silence of 0. The segment registers hold the game's segments.
void poke_sound_layer_ready();

// What `sound_init` starts from, as the game's start-up leaves it: the game's
// segments loaded, effects and music on at full volume, a sound device set.
void poke_sound_start_up_settings();

// Fakes of the neighbours that the sound layer calls besides the driver:
// the guarded heap, resource streams from g_memory_resources, the busy
// cursor and the shell's services.
void install_sound_neighbour_fakes(GameFunctionFakes& fakes);

// Sound brought up by `sound_init` over the real driver and mixer, from the
// start-up settings, with the neighbour fakes installed in `fakes`; a failed
// start-up fails the test.
void start_sound_layer(GameFunctionFakes& fakes);

// A sample record's fields as they were when the driver was handed it.
struct SampleRecordCopy {
  std::uint32_t data_offset = 0, data_selector = 0, length = 0;
  std::int32_t loop_count = 0;
  std::uint32_t channels = 0, volume = 0;
  std::int32_t in_use = 0;
  std::uint32_t callback_offset = 0, callback_selector = 0, flags = 0, pan = 0, release_mark = 0;
  friend bool operator==(const SampleRecordCopy&, const SampleRecordCopy&) = default;
};
SampleRecordCopy read_sample_record(SosSampleRecord record);
void PrintTo(const SampleRecordCopy& record, std::ostream* out);

// One call of a decoder with the state it was handed (the second channel's
// only for the stereo decoder, else 0).
struct DecoderCall {
  GameFn decoder;
  std::uint32_t source, destination, output_bytes;
  std::int32_t predictor;
  std::int16_t step, step_index, width;
  std::int32_t second_predictor = 0;
  std::int16_t second_step = 0, second_step_index = 0;
  friend bool operator==(const DecoderCall&, const DecoderCall&) = default;
};
void PrintTo(const DecoderCall& call, std::ostream* out);

// The driver's functions faked: voices get the handles 0x20, 0x21, ...; a
// handle is done once the test says so; positions are set by the test.
struct FakeDriver {
  std::uint32_t next_handle = 0x20;
  std::set<std::uint32_t> done;
  std::map<std::uint32_t, std::uint32_t> positions;
  // Each start and continue: the record handed over, as it was.
  std::vector<SampleRecordCopy> started, continued;
};

class SoundLayerTest : public GuestMachineTest, protected GuestScratch {
 protected:
  SoundLayerTest() : GuestScratch(0x30000) {}
  void SetUp() override;
  void TearDown() override;

  // Serves `bytes` as the member `name` and loads it with `sound_load`.
  std::uint32_t load(const std::string& name, const Bytes& bytes, std::uint8_t decode = 0,
                     std::uint8_t loop = 0);
  void play(std::uint32_t entry, std::uint32_t volume = 0x7FFF);
  static void service();
  // The driver's report on a voice, made as its timer service makes it: a
  // far call of the completion callback.
  static void report(std::uint32_t action, std::uint32_t sample_handle);

  // The entries on the active list, in order.
  static std::vector<std::uint32_t> active_sounds();
  static std::uint32_t free_slots();
  static std::uint32_t handle_of(SoundEntry entry);
  // The bytes that the decoder fakes write for `packed` data: each input
  // byte four times (twice for 8-bit output).
  static Bytes fake_decoded(const Bytes& packed, unsigned copies = 4);

  FakeDriver driver_;
  std::vector<DecoderCall> decoder_calls_;
  // The recorder of the driver's functions, the decoders and the region
  // unlock: tests add their own fakes to it.
  GameCallRecorder recorder_;

 private:
  GameFunctionFakes fakes_;
  void fake_driver();
  void fake_decoders();
};

// No stream of the resource stand-ins is left open.
bool every_stream_closed();

// A sound's bytes: the 256-byte runs of a 64 KB half differ from each other,
// and each byte from the one at its place in the next half.
Bytes counting_sound(std::size_t size, std::uint8_t seed = 0);
