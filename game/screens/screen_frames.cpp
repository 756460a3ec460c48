#include "game/screens/screen_frames.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/interrupts.h"

void run_screen_frame(std::uint32_t frame_callback) {
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kSingleDialogPass);
  if (frame_callback != 0) game_call_address(frame_callback);
  game_call_named_entry<GameFn::N_hr_flush>();
  // The pass draws and goes back: the loop around it waits for the clock or
  // a sound, so the host may sleep until something new comes.
  rt_poll_while_waiting();
}
