// Every built game function of the sound layer is bound, the marker routines
// of the locked code ranges among them, and a marker returns having done
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The fixture adds nothing to the guest machine set up by its base; it exists so that both tests
// run under a name of their own.
class SoundBindings : public GuestMachineTest {};

// Both tests walk this one list, so a routine added here is checked for its binding and is also
// called. Only a routine that leaves the registers and the stack as it found them belongs here;
// one that does real work goes into the list inside EveryBuiltFunctionIsBound, whose entries are
// looked up but not run.
const GameFn kSoundMarkers[] = {
    GameFn::sound_callback_code_start, GameFn::sound_timer_code_start,
    GameFn::sound_timer_code_end,      GameFn::sos_play_code_begin,
    GameFn::sos_play_code_end,         GameFn::sos_sample_api_begin,
    GameFn::sos_sample_api_end,        GameFn::sos_driver_code_begin,
    GameFn::sos_driver_code_end,       GameFn::sos_caps_code_begin,
    GameFn::sos_caps_code_end,         GameFn::sos_done_code_begin,
    GameFn::sos_done_code_end,         GameFn::sos_lookup_code_begin,
    GameFn::sos_lookup_code_end,       GameFn::dpmi_code_begin,
    GameFn::dpmi_code_end,             GameFn::sos_loader_code_begin,
    GameFn::sos_loader_code_end,       GameFn::sos_count_code_begin,
    GameFn::sos_count_code_end,        GameFn::sos_slot_value_code_begin,
    GameFn::sos_slot_value_code_end,   GameFn::sos_timer_event_code_begin,
    GameFn::sos_timer_event_code_end,  GameFn::sos_detect_code_begin,
    GameFn::sos_detect_code_end,       GameFn::sos_timer_irq_code_begin,
    GameFn::sos_timer_irq_code_end,
};

TEST_F(SoundBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::sample_flags_from_name, GameFn::sound_load,
      GameFn::sound_release,          GameFn::sound_entry_name,
      GameFn::sound_play,             GameFn::sound_stop,
      GameFn::sound_is_playing,       GameFn::sound_set_volume,
      GameFn::sound_service,          GameFn::sound_start_voice,
      GameFn::sound_stream_refill,    GameFn::sound_sample_done,
      GameFn::lock_sound_memory,      GameFn::unlock_sound_memory,
      GameFn::sound_init,             GameFn::sound_shutdown,
      GameFn::sound_lock_timer_callback, GameFn::sound_unlock_timer_callback,
      GameFn::sound_timer_tick,       GameFn::sound_set_master_volume,
      GameFn::sos_lock_library,       GameFn::sos_unlock_library,
      GameFn::dpmi_lock_linear,       GameFn::dpmi_unlock_linear,
      GameFn::dpmi_lock_far,          GameFn::dpmi_unlock_far,
      GameFn::sound_open_stream,      GameFn::music_play,
      GameFn::music_set_active,       GameFn::music_is_playing,
      GameFn::sound_fade_step,        GameFn::palette_fade_step,
      GameFn::fade_sound_and_palette, GameFn::sound_play_sprite_sample,
      GameFn::sound_play_blocking,
  };
  // Comparing against an empty list, rather than testing a flag, makes a failure print what is
  // unbound, all entries at once.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
  EXPECT_EQ(unbound_game_functions(kSoundMarkers), std::vector<std::string>{});
}

TEST_F(SoundBindings, AMarkerReturnsAsItWasCalled) {
  for (const GameFn marker : kSoundMarkers) {
    // The registers are filled anew for each marker and the snapshot is taken after that, so the
    // comparison needs no fixed values and nothing carries over from the marker before.
    poison_general_registers();
    const GeneralRegisters before = general_registers();
    // The marker is known only at run time, so the call goes through its guest address instead of
    // the game_call template, which takes the function as a template argument.
    game_call_address(guest_address_of(marker));
    const GeneralRegisters after = general_registers();
    EXPECT_EQ(after.eax, before.eax) << game_function_info(marker).name;
    EXPECT_EQ(after.ebx, before.ebx);
    EXPECT_EQ(after.esi, before.esi);
    EXPECT_EQ(after.edi, before.edi);
    EXPECT_EQ(after.ebp, before.ebp);
    // The stack is held against the fixed top and not against the snapshot: the call must have
    // taken off its return address and nothing more, or the next marker would start from a shifted
    // stack.
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}

}  // namespace
