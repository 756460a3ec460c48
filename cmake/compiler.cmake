# Compiler settings shared by every target.

# The compiler cache takes paths below the source folder as relative to it and
# leaves the build folder out of its keys, so that every checkout of the tree
# (worktrees, CI clones) shares its entries. The unity batches include their
# files by absolute path: __FILE__ is made relative to the source folder so
# that the test files' assertions do not carry the checkout's place.
# The tests' precompiled header is cached too: GCC then keeps the header's
# inclusion in the preprocessed file that the cache hashes, and the cache
# takes the header's own macros and time stamps as equal.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros "${CCACHE_PROGRAM}")
  add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
endif()

# Game code reproduces x87 arithmetic: never let the compiler fuse or reorder
# floating-point operations.
add_compile_options(
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Werror
  -ffp-contract=off -fno-fast-math
  # A precompiled header that cannot be used is an error, not a slow build.
  $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>
)

# A test program carries its layer and every layer below, so uncompressed
# debug information would make a checked tree many times larger than its code;
# debuggers and the sanitizers' stack traces read the compressed sections as
# they are.
add_link_options(LINKER:--compress-debug-sections=zlib)

# lld links the test programs, which carry most of the game, with less than
# half the processor time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MERIX_LINKER_LLD)
if(MERIX_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# -O3 buys nothing measurable here and brings false warnings of GCC 12.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

if(MERIX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MERIX_SANITIZE)
  # Line tables only (-g1): the sanitizers' reports and backtraces need no
  # more, and full debug information costs a fifth of the game's compile
  # time and half of a test file's; a Debug tree has all of it.
  # -O1: the release tree runs the suite at the optimisation the program ships
  # with, and the checks' code costs a third more to build at -O2.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -g1 -O1)
  # Position-dependent executables: a sanitized test program as PIE carries
  # about 1.5 million relative relocations (the checks' metadata), which the
  # loader applies at every start of a program.
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -no-pie)
endif()

# The checked trees also check, at every entry of a game function, that the
# stack pointer handed over in a register is the CPU record's.
if(MERIX_SANITIZE)
  add_compile_definitions(MERIX_CHECKED_CALLS)
endif()

# Fuzzing: every library is built with coverage for libFuzzer and with the
# address and undefined-behaviour sanitizers; the fuzz targets link libFuzzer.
if(MERIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MERIX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Line tables only, as in the checked tree: enough for a finding's report.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()
