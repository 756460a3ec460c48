/*
 * Builds the guest-memory state that sound tests start from and answers the layer's calls to its
 * neighbours with fakes. A test gets that state either written straight into memory or by running
 * `sound_init` over start-up settings. The fixture's loads, plays and passes enter the layer's own
 * functions; what those hand the driver or a decoder is copied into `driver_` and
 * `decoder_calls_`, where tests read it. `driver_` works the other way too, as its done handles
 * and positions steer the answers.
 */
#include "tests/game/sound/sound_layer_test.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "game/binding/game_function.h"
#include "game/sound/sound_setup.h"
#include "game/shell/node_pool.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

void fake_set_busy_cursor(std::uint32_t /*mode*/) {}

constexpr std::array kBusyCursorFake = {
    GameBinding{GameFn::set_busy_cursor, &game_function<&fake_set_busy_cursor>},
};

}  // namespace

void poke_sound_start_up_settings() {
  rt_load_segment(SegmentRegister::cs, kGameCodeSegment);
  rt_load_segment(SegmentRegister::ds, kGameDataSegment);
  rt_load_segment(SegmentRegister::ss, kGameDataSegment);
  wr8(kSoundEffectsOn, 1);
  wr8(kMusicSwitch, 1);
  wr32(kSoundVolume, 0x7FFF);
  wr32(kMusicVolumeSetting, 0x7FFF);
  wr32(kSoundDevice, 0xE016);
}

void poke_sound_layer_ready() {
  wr8(kSoundEffectsOn, 1);
  wr32(kSoundVolume, 0x7FFF);
  // Each slot number goes on the free-slot stack once, and the count set below must match; a
  // handle of -1 marks a slot without a voice.
  for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n) {
    wr8(kFreeSlotStack + n, static_cast<std::uint8_t>(n));
    slot_handle(n).set(-1);
  }
  wr32(kFreeSlotCount, kVoiceSlotCount);
  kDriverCapabilities.bits_per_sample().set(16);
  kDriverCapabilities.channels().set(2);
  wr32(kNextVoicePan, kDefaultVoicePan);
  g_cpu.cs = kGameCodeSegment;
  g_cpu.ds = kGameDataSegment;
}

void install_sound_neighbour_fakes(GameFunctionFakes& fakes) {
  install_shell_fakes(fakes);
  reset_shell_heap_fakes(true);
  g_memory_resources = {};
  fakes.install(memory_resource_bindings());
  fakes.install(kBusyCursorFake);
}

// The fakes go in before `sound_init`, so that its calls reach them. A failed assertion leaves
// only this helper, but GoogleTest skips the test body if the call came from SetUp.
void start_sound_layer(GameFunctionFakes& fakes) {
  install_sound_neighbour_fakes(fakes);
  poke_sound_start_up_settings();
  ASSERT_EQ(game_call<GameFn::sound_init>(), 0u);
}

// Copies the values out in the order of SampleRecordCopy's members, on which the unnamed
// initialisers depend: a field moved there must move here too.
SampleRecordCopy read_sample_record(SosSampleRecord record) {
  return {record.data_offset().get(),  record.data_selector().get(), record.length().get(),
          record.loop_count().get(),   record.channels().get(),      record.volume().get(),
          record.in_use().get(),       record.callback_offset().get(),
          record.callback_selector().get(), record.flags().get(),   record.pan().get(),
          record.release_mark().get()};
}

// GoogleTest prints a record through this when a comparison fails. Signed fields appear in hex as
// bit patterns, so a loop count of -1 reads ffffffff.
void PrintTo(const SampleRecordCopy& r, std::ostream* out) {
  *out << std::hex << "{data " << r.data_selector << ":" << r.data_offset << " length "
       << r.length << " loop " << r.loop_count << " channels " << r.channels << " volume "
       << r.volume << " in use " << r.in_use << " callback " << r.callback_selector << ":"
       << r.callback_offset << " flags " << r.flags << " pan " << r.pan << " mark "
       << r.release_mark << "}" << std::dec;
}

void PrintTo(const DecoderCall& call, std::ostream* out) {
  *out << game_function_info(call.decoder).name << std::hex << "(0x" << call.source << ", 0x"
       << call.destination << ", 0x" << call.output_bytes << ") from predictor 0x"
       << call.predictor << std::dec << " step " << call.step << " index " << call.step_index
       << " width " << call.width << ", second channel 0x" << std::hex << call.second_predictor
       << std::dec << " step " << call.second_step << " index " << call.second_step_index;
}

void SoundLayerTest::SetUp() {
  GuestMachineTest::SetUp();
  install_sound_neighbour_fakes(fakes_);
  fake_driver();
  fake_decoders();
  recorder_.fake(GameFn::unlock_data_region, 2);
  poke_sound_layer_ready();
}

void SoundLayerTest::TearDown() {
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  fakes_.clear();
  GuestMachineTest::TearDown();
}

// The handlers read `driver_` at the time of the call, so a test can mark a handle done or move a
// position between passes. Handles count up from 0x20: the second start gets 0x21.
void SoundLayerTest::fake_driver() {
  recorder_.fake(GameFn::rt_sos_start_sample, 3, [this](const RecordedCall& call) {
    driver_.started.push_back(read_sample_record(SosSampleRecord(call.arguments[1])));
    return driver_.next_handle++;
  });
  recorder_.fake(GameFn::rt_sos_continue_sample, 4, [this](const RecordedCall& call) {
    driver_.continued.push_back(read_sample_record(SosSampleRecord(call.arguments[2])));
    return 0u;
  });
  recorder_.fake(GameFn::rt_sos_stop_sample, 2, [](const RecordedCall&) { return 0u; });
  recorder_.fake(GameFn::rt_sos_sample_done, 2, [this](const RecordedCall& call) {
    return driver_.done.contains(call.arguments[1]) ? 1u : 0u;
  });
  // A position not set by the test reads as 0, because operator[] adds a zero entry for an unknown
  // handle.
  recorder_.fake(GameFn::rt_sos_get_sample_position, 2, [this](const RecordedCall& call) {
    return driver_.positions[call.arguments[1]];
  });
  recorder_.fake(GameFn::rt_sos_set_sample_volume, 3, [](const RecordedCall&) { return 0x7FFFu; });
}

// The decoders write each input byte four times (twice for 8-bit output) and
// count the bytes read in the predictor, so that a test sees which state a
// piece was decoded from.
void SoundLayerTest::fake_decoders() {
  for (const GameFn decoder : {GameFn::decode_adpcm_mono, GameFn::decode_adpcm_stereo}) {
    recorder_.fake(decoder, 4, [this, decoder](const RecordedCall& call) {
      const std::uint32_t source = call.arguments[0];
      const std::uint32_t destination = call.arguments[1];
      const std::uint32_t output_bytes = call.arguments[2];
      const AdpcmState state(call.arguments[3]);
      const std::int16_t width = state.output_width().get();
      DecoderCall recorded{decoder, source, destination, output_bytes, state.predictor().get(),
                           state.step().get(), state.step_index().get(), width};
      if (decoder == GameFn::decode_adpcm_stereo) {
        const AdpcmState second = state.second_channel();
        recorded.second_predictor = second.predictor().get();
        recorded.second_step = second.step().get();
        recorded.second_step_index = second.step_index().get();
      }
      decoder_calls_.push_back(recorded);
      // The size asked for is counted as 16-bit output: 0x100 means 0x40 input bytes, which fill
      // 0x100 bytes at 16 bits but only 0x80 when the width is 8.
      const std::uint32_t input = output_bytes / 4;
      const std::uint32_t copies = width == 8 ? 2 : 4;
      for (std::uint32_t i = 0; i < input; ++i)
        for (std::uint32_t c = 0; c < copies; ++c)
          wr8(destination + i * copies + c, rd8(source + i));
      // After 0x40 input bytes a predictor of 0 becomes 0x40, so a next piece that carries the
      // state on is recorded with 0x40. The call above was recorded before this change, and the
      // second channel's predictor stays as it was.
      state.predictor().set(state.predictor().get() + static_cast<std::int32_t>(input));
      return g_cpu.eax;
    });
  }
}

std::uint32_t SoundLayerTest::load(const std::string& name, const Bytes& bytes,
                                   std::uint8_t decode, std::uint8_t loop) {
  g_memory_resources.members[name] = bytes;
  return game_call<GameFn::sound_load>(guest_text(name), std::uint32_t{decode},
                                       std::uint32_t{loop});
}

void SoundLayerTest::play(std::uint32_t entry, std::uint32_t volume) {
  game_call<GameFn::sound_play>(entry, volume);
}

void SoundLayerTest::service() { game_call<GameFn::sound_service>(); }

void SoundLayerTest::report(std::uint32_t action, std::uint32_t sample_handle) {
  constexpr std::uint32_t kDriverHandle = 0;
  // The arguments lie with the driver handle lowest, and below them goes an eight-byte far return
  // address, its selector above its offset. Only the 12 argument bytes are taken off afterwards,
  // so esp balances only if the callback removes the return address itself, as a far return does.
  g_cpu.esp -= 12;
  wr32(g_cpu.esp, kDriverHandle);
  wr32(g_cpu.esp + 4, action);
  wr32(g_cpu.esp + 8, sample_handle);
  g_cpu.esp -= 8;
  wr32(g_cpu.esp + 4, kGameCodeSegment);
  wr32(g_cpu.esp, guest_address_of(GameFn::sound_timer_tick));
  enter_game_function(GameFn::sound_sample_done);
  g_cpu.esp += 12;
}

std::vector<std::uint32_t> SoundLayerTest::active_sounds() {
  std::vector<std::uint32_t> entries;
  // A node of 0 ends the list. A newly played sound goes in at the head, so the latest comes
  // first.
  for (std::uint32_t node = rd32(kActiveSounds); node != 0; node = rd32(node + kListNodeNext))
    entries.push_back(rd32(node + kListNodeData));
  return entries;
}

std::uint32_t SoundLayerTest::free_slots() { return rd32(kFreeSlotCount); }

// Meaningful only while the entry holds a voice slot; a slot without a voice gives 0xFFFFFFFF, the
// unsigned form of -1.
std::uint32_t SoundLayerTest::handle_of(SoundEntry entry) {
  return static_cast<std::uint32_t>(slot_handle(voice_slot_of(entry)).get());
}

Bytes SoundLayerTest::fake_decoded(const Bytes& packed, unsigned copies) {
  Bytes decoded;
  for (const std::uint8_t byte : packed) decoded.insert(decoded.end(), copies, byte);
  return decoded;
}

bool every_stream_closed() {
  return std::none_of(g_memory_resources.slots.begin(), g_memory_resources.slots.end(),
                      [](const MemoryResources::Slot& slot) { return slot.open; });
}

// The sum is cut to a byte. With seed 0, byte 0 is 0 and byte 0x100 is 3, set apart by the second
// term. At 0x10000 that term is 0x300, which vanishes in a byte, so it takes the last term to make
// this byte 7 and not 0 again.
Bytes counting_sound(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i + 3 * (i >> 8) + 7 * (i >> 16) + seed);
  return bytes;
}
