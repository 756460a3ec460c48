#include "game/screens/screen_frames.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/interrupts.h"

void run_screen_frame(std::uint32_t frame_callback) {
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kSingleDialogPass);
  if (frame_callback != 0) game_call_address(frame_callback);
  game_call_named_entry<GameFn::N_hr_flush>();
  rt_poll_if_requested();
}
