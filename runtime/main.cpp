/*
 * Runs rt_main on a large stack and returns its code, or 1 when that fails.
 */
#include <cstdio>

#include "runtime/host/program_main.h"
#include "runtime/platform/large_stack.h"

int main(int argc, char** argv) {
  int code = 1;
  if (!run_on_large_stack([&] { code = rt_main(argc, argv); })) {
    std::fprintf(stderr, "merix: cannot start the game thread\n");
    return 1;
  }
  return code;
}
