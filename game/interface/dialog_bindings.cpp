/*
 * Ties the identifiers by which dialog code is called to the functions that do the work, for the
 * dialog root and its dragging, menus, the conversation window, message boxes, choice lists and
 * list dialogs. The code of these dialogs names its handlers and helpers by identifier, in
 * game_call or when adding a control entry, and not by C++ function. The table is constant and is
 * handed out whole as a span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/interface/choice_list.h"
#include "game/interface/conversation_window.h"
#include "game/interface/dialog_root.h"
#include "game/interface/interface_bindings.h"
#include "game/interface/list_dialog.h"
#include "game/interface/menu_dialog.h"
#include "game/interface/message_box.h"

namespace {

// Each row must name the same routine on both sides: a wrong pairing of two functions with equal
// signatures would still compile and run the wrong one. Handlers that no C++ code here calls
// directly need their row as well; dialog_drag_start, for example, passes on only the identifiers
// of dialog_drag_move and dialog_drag_end. The array takes its size from the rows, so adding one
// needs no count changed.
constexpr std::array kDialogBindings = {
    GameBinding{GameFn::create_dialog_root, &game_function<&create_dialog_root>},
    GameBinding{GameFn::close_dialog_root, &game_function<&close_dialog_root>},
    GameBinding{GameFn::draw_dialog_frame, &game_function<&draw_dialog_frame>},
    GameBinding{GameFn::dialog_drag_move, &game_function<&dialog_drag_move>},
    GameBinding{GameFn::dialog_drag_end, &game_function<&dialog_drag_end>},
    GameBinding{GameFn::dialog_drag_start, &game_function<&dialog_drag_start>},
    GameBinding{GameFn::menu_item_choose, &game_function<&menu_item_choose>},
    GameBinding{GameFn::create_dialog_panel, &game_function<&create_dialog_panel>},
    GameBinding{GameFn::menu_item_draw, &game_function<&menu_item_draw>},
    GameBinding{GameFn::menu_cancel, &game_function<&menu_cancel>},
    GameBinding{GameFn::open_menu_dialog, &game_function<&open_menu_dialog>},
    GameBinding{GameFn::close_menu_dialog, &game_function<&close_menu_dialog>},
    GameBinding{GameFn::set_conversation_anchor, &game_function<&set_conversation_anchor>},
    GameBinding{GameFn::set_conversation_layout, &game_function<&set_conversation_layout>},
    GameBinding{GameFn::draw_dialog_text_lines, &game_function<&draw_dialog_text_lines>},
    GameBinding{GameFn::draw_portrait_frame, &game_function<&draw_portrait_frame>},
    GameBinding{GameFn::draw_message_box_button, &game_function<&draw_message_box_button>},
    GameBinding{GameFn::open_conversation_window, &game_function<&open_conversation_window>},
    GameBinding{GameFn::close_conversation_window, &game_function<&close_conversation_window>},
    GameBinding{GameFn::conversation_stop_talking, &game_function<&conversation_stop_talking>},
    GameBinding{GameFn::conversation_input_handler, &game_function<&conversation_input_handler>},
    GameBinding{GameFn::conversation_pass_check, &game_function<&conversation_pass_check>},
    GameBinding{GameFn::open_message_box, &game_function<&open_message_box>},
    GameBinding{GameFn::close_message_box, &game_function<&close_message_box>},
    GameBinding{GameFn::choice_list_pointer_enter, &game_function<&choice_list_pointer_enter>},
    GameBinding{GameFn::choice_list_pointer_leave, &game_function<&choice_list_pointer_leave>},
    GameBinding{GameFn::set_choice_list_layout, &game_function<&set_choice_list_layout>},
    GameBinding{GameFn::choice_list_scroll_up, &game_function<&choice_list_scroll_up>},
    GameBinding{GameFn::choice_list_scroll_down, &game_function<&choice_list_scroll_down>},
    GameBinding{GameFn::choice_list_fill, &game_function<&choice_list_fill>},
    GameBinding{GameFn::choice_list_draw, &game_function<&choice_list_draw>},
    GameBinding{GameFn::choice_list_key, &game_function<&choice_list_key>},
    GameBinding{GameFn::open_choice_list, &game_function<&open_choice_list>},
    GameBinding{GameFn::close_choice_list, &game_function<&close_choice_list>},
    GameBinding{GameFn::open_list_dialog, &game_function<&open_list_dialog>},
    GameBinding{GameFn::close_list_dialog, &game_function<&close_list_dialog>},
};

}  // namespace

// The span points into the table without copying it. The table has static storage, so the result
// stays valid for the whole run and may be kept by the caller.
std::span<const GameBinding> dialog_bindings() { return kDialogBindings; }
