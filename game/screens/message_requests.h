// The message and conversation requests of object scripts, and the two
// dialogs of the same module that other screens use: a two-button message
// box and one text through the conversation engine.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Serves the pending request code: 0 to 3 ask the code's question in a
// message box, log it and answer 1 for the first button, else 0; 6 starts
// the conversation of the request's words and answers 0; 4, 5 and 7 to 16
// answer 1; a code above 16 ends the game.
std::int32_t script_run_message_request();
// Asks the text with the two buttons in a message box at (x, y) with the
// portrait of the numbered text; 1 when the first button was chosen, else 0.
std::int32_t run_message_box_choice(std::uint32_t text, std::uint32_t first_button,
                                    std::uint32_t second_button, std::int32_t x, std::int32_t y,
                                    std::int32_t portrait);
// Shows the text through the conversation engine in the style given; x and
// y are not read. Answers what the engine leaves in eax.
std::uint32_t show_conversation_text(std::uint32_t text, std::int32_t x, std::int32_t y,
                                     std::int32_t style);
