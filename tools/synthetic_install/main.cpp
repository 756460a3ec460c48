// Writes the synthetic install: merix_synthetic_install [--debug] <folder>
// makes <folder>/hd and <folder>/cd as the installer lays them out, with
// made-up content that the real game runs on; with --debug the game's debug
// flag is set at load, so that its debug monitor sets up on a machine with a
// monochrome adapter (MX_MONOCHROME).
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "tools/synthetic_install/install_writer.h"

int main(int argc, char** argv) {
  const bool debug = argc == 3 && std::strcmp(argv[1], "--debug") == 0;
  if (argc != 2 && !debug) {
    std::fprintf(stderr, "usage: %s [--debug] <folder>\n", argv[0]);
    return 2;
  }
  try {
    write_synthetic_install(argv[argc - 1], debug);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
