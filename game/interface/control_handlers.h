// The handler entries of a control: adding one (with an id unique over the
// run) and taking one out by its id; reading back and exchanging a button's
// pictures; destroying a button group after undoing its cursor pushes; and
// the sprite accessors that the dialogs and the scene code share.
#pragma once

#include <cstdint>

// The counter of handler ids; the first id is 1.
inline constexpr std::uint32_t kHandlerIdCounter = 0x58AAF0;

// Appends a copy of the 20-byte template, whose id field receives the new id;
// answers the id. A null control ends the game.
std::uint32_t control_add_handler(std::uint32_t control, std::uint32_t entry_template);
// Removes the first entry with that id (the last entry takes its slot) and
// rebuilds the kind mask, which is the answer.
std::uint32_t control_remove_handler(std::uint32_t control, std::uint32_t id);

// For each out-pointer that is not 0, in order: the control's picture at
// +56, +60 or +64 and the pointed value change places.
void control_get_values(std::uint32_t control, std::uint32_t out1, std::uint32_t out2,
                        std::uint32_t out3);
// Pops the cursor stack down to the depth the button recorded, then
// destroys it; answers the control.
std::uint32_t destroy_control_group(std::uint32_t control);

std::uint32_t sprite_get_state_flags(std::uint32_t sprite);
std::uint32_t sprite_get_file_data(std::uint32_t sprite);
std::uint32_t sprite_get_linked_record(std::uint32_t sprite);
// Shows the sprite again and asks for its background to be painted back, a
// new one taken and the sprite drawn; answers the sprite.
std::uint32_t sprite_show(std::uint32_t sprite);
