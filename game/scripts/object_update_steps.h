// The steps that an object update applies by the bits of its step flags,
// one game function each, taking the `ObjectRecord`: the object goes into
// the panel's item row or is put down in the current scene, becomes present
// or is withdrawn from the location, stops walking, or is shown or hidden.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void object_take_into_panel(std::uint32_t object);
void object_put_down(std::uint32_t object);
void object_set_flag_20(std::uint32_t object);
void object_withdraw(std::uint32_t object);
void object_op_note(std::uint32_t object);
void object_stop_moving(std::uint32_t object);
void object_show(std::uint32_t object);
void object_hide(std::uint32_t object);
