/*
 * Brings the sound driver up and down in mirrored order around code that runs at interrupt time.
 * The timer hook is locked in memory before it is installed and removed before it is unlocked, and
 * the sound-up flag keeps it idle until the driver's timer address has been stored. Initialisation
 * passes the driver a frame of settings, reads the timer address back out of it, then prepares the
 * free-slot stack and silence buffer that voice starts rely on. Shutdown skips the driver part
 * unless the flag and the device setting are both non-zero.
 */
#include "game/sound/sound_setup.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/dispatch.h"

namespace {

// Cleared with the effects and music switches when there is no device.
constexpr std::uint32_t kSoundSwitches = 0x589558;  // word
constexpr std::uint32_t kSoundSwitchExtra = 0x58955A;

// The driver paths of the two initialisation attempts.
constexpr std::uint32_t kFirstDriverPath = 0x589560;
constexpr std::uint32_t kSecondDriverPath = 0x5895F0;
constexpr std::uint32_t kHardwareValueCount = 3;

constexpr std::uint32_t kDriverFailedMessage = 0x4F173C;
constexpr std::uint32_t kReleaseFailedMessage = 0x4F174E;
constexpr std::uint32_t kMasterVolumeFormat = 0x4F1957;
constexpr std::uint32_t kSoundFatalExitCode = 4;

// The timer hook's data (its second byte is the sound-up flag) and the
// layer's data block that the completion callback touches.
constexpr std::uint32_t kTimerHookData = 0x58EEA0;
constexpr std::uint32_t kTimerHookDataBytes = 2;
constexpr std::uint32_t kSoundDataBlock = 0x58EEA3;
// The block ends at 0x60F3D8, exactly past the 256 bytes of the silence buffer at 0x60F2D8.
// Interrupt-time data placed beyond that address would not be locked.
constexpr std::uint32_t kSoundDataBlockBytes = 525621;

constexpr std::uint8_t kEightBitSilenceByte = 0x80;

// `SosDriverSettings` as the game fills it, and the hardware values behind
// it: locals of `sound_init` whose addresses the driver is handed.
class DriverSettingsFrame {
 public:
  static constexpr std::uint32_t kSettingsBytes = 72;
  static constexpr std::uint32_t kTimerOffsetField = 28;
  static constexpr std::uint32_t kTimerSelectorField = 32;

  // One guest frame holds both parts: 72 bytes of settings, then three dwords of hardware values,
  // 84 bytes in all. The frame must outlive the driver's initialisation, since the timer address
  // is read back from it afterwards.
  DriverSettingsFrame() : frame_(kSettingsBytes + 4 * kHardwareValueCount) {
    const std::uint32_t s = settings();
    wr32(s + 0, 4096);  // buffer size
    wr32(s + 4, 0);
    wr16(s + 8, 0);
    wr32(s + 12, 1);
    wr32(s + 16, 22050);  // sample rate
    // The timer fields start at zero and are filled in by the driver; `sound_init` copies them out
    // once an attempt succeeds.
    wr32(s + kTimerOffsetField, 0);
    wr16(s + kTimerSelectorField, 0);
    wr32(s + 36, 0);
    wr16(s + 40, 0);
    wr32(s + 52, 0);
    wr16(s + 56, 0);
    wr32(s + 68, 0);
    for (std::uint32_t i = 0; i < kHardwareValueCount; ++i)
      wr32(hardware() + 4 * i, rd32(kSoundHardwareValues + 4 * i));
  }

  std::uint32_t settings() const { return frame_.address(); }
  std::uint32_t hardware() const { return frame_.address() + kSettingsBytes; }

 private:
  GuestFrame frame_;
};

// Far pointers need a selector beside each offset: the stack's for the settings frame, the data
// segment's for fixed guest addresses such as the driver handle.
std::uint32_t driver_stack_selector() { return g_cpu.ss; }
std::uint32_t driver_data_selector() { return g_cpu.ds; }

// The driver's system initialisation from `path`, then the driver's; its
// result.
std::uint32_t initialise_driver(std::uint32_t path, const DriverSettingsFrame& locals) {
  game_call<GameFn::rt_sos_noop_a>(path, driver_data_selector(), 0u);
  return game_call<GameFn::rt_sos_init_driver>(rd32(kSoundDevice), locals.hardware(),
                                               driver_stack_selector(), locals.settings(),
                                               driver_stack_selector(), kSoundDriverHandle,
                                               driver_data_selector());
}

void empty_voice_slots() {
  for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n) {
    // The indexes are stacked 0 to 3 from the bottom, so with a count of 4 the first voice started
    // takes slot 3.
    wr8(kFreeSlotStack + n, static_cast<std::uint8_t>(n));
    slot_handle(n).set(-1);
  }
  wr32(kFreeSlotCount, kVoiceSlotCount);
}

std::uint32_t callback_code() { return guest_address_of(GameFn::sound_callback_code_start); }
std::uint32_t timer_code() { return guest_address_of(GameFn::sound_timer_code_start); }
std::uint32_t timer_code_bytes() {
  return guest_address_of(GameFn::sound_timer_code_end) - timer_code();
}

}  // namespace

void lock_sound_memory() {
  game_call<GameFn::lock_code_region>(callback_code(), 0u);
  game_call<GameFn::lock_data_region>(kSoundDataBlock, kSoundDataBlockBytes);
}

void unlock_sound_memory() {
  game_call<GameFn::unlock_code_region>(callback_code(), 0u);
  game_call<GameFn::unlock_data_region>(kSoundDataBlock, kSoundDataBlockBytes);
}

std::int32_t sound_init() {
  // The hook's code and data are locked and the flag is cleared before the callback is installed,
  // so a tick that arrives straight away finds its memory present and returns without calling the
  // driver.
  game_call<GameFn::sound_lock_timer_callback>();
  wr8(kSoundUp, 0);
  game_call<GameFn::set_timer_callback>(guest_address_of(GameFn::sound_timer_tick));
  if (rd32(kSoundDevice) == 0) {
    wr8(kSoundSwitchExtra, 0);
    wr16(kSoundSwitches, 0);
    return -1;
  }
  game_call<GameFn::lock_sound_memory>();

  const DriverSettingsFrame locals;
  // Zero means success. Both attempts share the same settings frame, and only a second failure is
  // fatal.
  if (initialise_driver(kFirstDriverPath, locals) != 0) {
    game_call<GameFn::rt_sos_noop_b>();
    if (initialise_driver(kSecondDriverPath, locals) != 0)
      call_fatal_error(GameFn::sound_init, kSoundFatalExitCode, kDriverFailedMessage);
  }
  wr32(kDriverHandleCopy, sound_driver());
  if (game_call<GameFn::rt_sos_get_capabilities>(sound_driver(), kSoundCapabilities,
                                                 driver_data_selector()) != 0)
    return -1;
  game_call<GameFn::sos_lock_library>();

  // The timer address has to be stored before the flag goes to 1, because from then on any tick
  // jumps through it.
  wr32(kDriverTimerOffset, rd32(locals.settings() + DriverSettingsFrame::kTimerOffsetField));
  wr16(kDriverTimerSelector, rd16(locals.settings() + DriverSettingsFrame::kTimerSelectorField));
  wr8(kSoundUp, 1);
  empty_voice_slots();
  // The driver's sample width comes from the capabilities, so this fill depends on the capability
  // call above.
  std::memset(guest_ptr(kSilenceBuffer), eight_bit_driver() ? kEightBitSilenceByte : 0,
              kSilenceBytes);
  return 0;
}

void sound_shutdown() {
  // The hook goes first, whether or not sound came up, so that no tick can run in code that is
  // about to be unlocked.
  game_call<GameFn::set_timer_callback>(0u);
  game_call<GameFn::sound_unlock_timer_callback>();
  if (rd8(kSoundUp) == 0 || rd32(kSoundDevice) == 0) return;
  game_call<GameFn::sos_unlock_library>();
  if (game_call<GameFn::rt_sos_uninit_driver>(sound_driver(), 1u, 1u) != 0)
    call_fatal_error(GameFn::sound_shutdown, kSoundFatalExitCode, kReleaseFailedMessage);
  // Unlocked only after the driver is released, because its completion callback touches this
  // memory.
  game_call<GameFn::unlock_sound_memory>();
}

void sound_lock_timer_callback() {
  game_call<GameFn::lock_code_region>(timer_code(), timer_code_bytes());
  // These two bytes lie just below the layer's data block, which starts at 0x58EEA3, so
  // `lock_sound_memory` does not cover the flag that the tick reads.
  game_call<GameFn::lock_data_region>(kTimerHookData, kTimerHookDataBytes);
}

void sound_unlock_timer_callback() {
  game_call<GameFn::unlock_code_region>(timer_code(), timer_code_bytes());
  game_call<GameFn::unlock_data_region>(kTimerHookData, kTimerHookDataBytes);
}

void sound_timer_tick() {
  if (rd8(kSoundUp) == 0) return;
  // A far call: the caller's code selector, then its return address. The
  // service takes both off with its far return.
  const std::uint32_t caller = current_caller_address();
  // The return address ends up at esp and the selector at esp + 4, the order in which a far return
  // pops them; the stack is then back where it was.
  g_cpu.esp -= 8;
  wr32(g_cpu.esp + 4, g_cpu.cs);
  wr32(g_cpu.esp, caller);
  rt_return_indirect(rd32(kDriverTimerOffset), caller);
}

void sound_set_master_volume(std::uint32_t level) {
  if (!sound_effects_on()) return;
  game_call<GameFn::debug_printf>(kMasterVolumeFormat, level);
  // The low 16 bits are sign-extended: 0x17FFF becomes 32767, while 0x8000 becomes -32768.
  const auto volume = static_cast<std::int16_t>(level);
  game_call<GameFn::rt_sos_set_master_volume>(sound_driver(),
                                              static_cast<std::uint32_t>(std::int32_t{volume}));
}
