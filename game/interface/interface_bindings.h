// The built game functions of the interface and its dialogs.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The font table, the numbered texts, word wrap and the text helpers.
std::span<const GameBinding> interface_text_bindings();

// The control tree, its redraw over saved backgrounds, the handler entries
// and buttons, the event dispatch and the modal dialog loop.
std::span<const GameBinding> control_bindings();

// 2D points and the beam effect between two objects.
std::span<const GameBinding> beam_effect_bindings();

// The standard dialogs: the dialog root, its framed panel and border drag,
// the menu dialog, the conversation window, the message box, the choice list
// and the list dialog.
std::span<const GameBinding> dialog_bindings();
