// Writes the synthetic install: merix_synthetic_install <folder> makes
// <folder>/hd and <folder>/cd as the installer lays them out, with made-up
// content that the real game runs on.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/synthetic_install/install_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    write_synthetic_install(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
