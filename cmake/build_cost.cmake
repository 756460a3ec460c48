# What keeps a cold build cheap as the tree grows. With the sanitizers or the
# optimiser, generating code costs far more than reading headers.

# Every build compiles each target's files in unity batches, so that the
# headers and the templates of GoogleTest and the standard library that the
# files share are read and generated once per batch instead of once per file.
# File-local names must therefore differ between the files of a target.
# Configuring with -DCMAKE_UNITY_BUILD=OFF compiles every file alone.
if(NOT DEFINED CACHE{CMAKE_UNITY_BUILD})
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # A test fixture in a file's anonymous namespace is the base of its tests;
  # inside a batch GCC sees the file as included and warns about that.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  include(${CMAKE_CURRENT_LIST_DIR}/file_local_names.cmake)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL merix_check_file_local_names)
endif()

# Called first by the folders of tests and benchmarks. Their code is built to
# check the program, not to run fast: with the sanitizers it is optimised
# only as far as debugging allows (-Og), which halves its build; in the
# release tree it is optimised lightly (-O1), which takes a third off a test
# batch's build. The program's own code keeps the optimisation it ships with,
# and so do the benchmarks (TIMED), whose own reference loops are measured.
macro(merix_compile_as_checking_code)
  if(MERIX_SANITIZE)
    add_compile_options(-Og)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT "${ARGN}" STREQUAL "TIMED")
    add_compile_options(-O1)
  endif()
endmacro()
