// getch: one key from the console, without echo; waits for a key. An
// extended key (character 0) comes as 0 first and its scan code at the next
// call.
#pragma once

#include <cstdint>

std::int32_t crt_getch();

// No scan code waiting, as before the program starts.
void crt_reset_console_input();
