/*
 * Builds and takes down a framed text with buttons by handing the layout to the panel builder it
 * shares with the message box. The cursor push of opening is undone by closing, so the two calls
 * must pair up.
 */
#include "game/interface/list_dialog.h"

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/interface/message_box.h"
#include "game/records/ui_control.h"

std::uint32_t open_list_dialog(std::uint32_t record, std::int32_t x, std::int32_t y,
                               std::uint32_t text, std::uint32_t labels) {
  const ListDialog dialog(
      game_call<GameFn::create_dialog_root>(record, kScreenRoot, x, y, kDialogFrameStyle));
  game_call<GameFn::save_text_state>();
  // The shared builder measures labels in the selected font, so this comes before it.
  game_call<GameFn::select_font>(dialog.font().get());
  build_labelled_text_panel(dialog, dialog.lines(), x, y, text, labels, false,
                            GameFn::open_list_dialog);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::push_pop_cursor>(kCursorPush);
  return dialog.address();
}

std::uint32_t close_list_dialog(std::uint32_t record) {
  const ListDialog dialog(record);
  game_call<GameFn::free_text_lines>(dialog.lines().get());
  game_call<GameFn::push_pop_cursor>(kCursorPop);
  return game_call<GameFn::close_dialog_root>(dialog.address());
}
