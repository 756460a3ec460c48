// Game data of the conversations as the tests and the fuzz seeds use it: a
// location text block, a text-box file and conversation commands.
#pragma once

#include <string>
#include <vector>

// Entries 7 (interval 30, both sections: Ann, Bob, then Ann), 12 (number
// line "012", interval 45, Bob only) and 13 (interval 5, Cid, then Ann),
// then the end text "END".
std::string sample_text_block();
// Box 3 twice (two lines, then one), box 4, box 5 without lines, a comment,
// blank lines, and an entry behind the 0x1A that ends the file.
std::string sample_text_box_file();
// One command of each form.
std::vector<std::string> sample_conversation_commands();
