// getch: one key from the DOS console, without echo, through DOS function
// 07h, which waits for a key. An extended key comes as 0 first and its scan
// code at the next call.
#pragma once

#include <cstdint>

std::int32_t crt_getch();
