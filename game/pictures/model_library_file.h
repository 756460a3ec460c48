// A file of the model library (a model, a texture table or a model list)
// while its loader reads it through the picture stream. Whatever goes wrong
// ends the game with the library's load report, the stream closed first and
// the loader's block, when it names one, freed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/pictures/load_report.h"

// The report of a version other than the library's: a line formatted with
// the file's version times the factor (a double of the game's data), a line
// formatted with the library's version as a number, and a text.
struct VersionReport {
  std::uint32_t file_version_format;
  std::uint32_t factor;
  std::uint32_t own_version_format;
  std::uint32_t line;
};

// The report of a block that cannot be allocated: a line formatted with the
// path, then a text.
struct NoBlockReport {
  std::uint32_t format;
  std::uint32_t line;
};

class ModelLibraryFile {
 public:
  // Opens the model prefix followed by `name`, else the bare name; when
  // neither opens, reports a line formatted with the path tried last and
  // then `not_found_line`. `loader` is the game function that reads.
  ModelLibraryFile(GameFn loader, std::uint32_t name, std::uint32_t not_found_line);
  ~ModelLibraryFile();
  ModelLibraryFile(const ModelLibraryFile&) = delete;
  ModelLibraryFile& operator=(const ModelLibraryFile&) = delete;

  // The path that opened.
  std::uint32_t path() const { return frame_.address(); }

  // A little-endian value of `bytes` bytes (2 or 4) of the file's header.
  // A file that ends first is reported, and `block` freed.
  std::uint32_t read_header_value(std::uint32_t bytes, std::uint32_t block = 0);
  // The header's version; another than the library's is reported.
  void check_version(std::uint32_t version, const VersionReport& report, std::uint32_t block);
  // A zeroed block of `bytes` bytes; one that cannot be allocated is reported.
  std::uint32_t allocate(std::uint32_t bytes, const NoBlockReport& report);
  // Moves on to `offset` from the file's start.
  void seek(std::uint32_t offset);
  // Reads the next `bytes` bytes into `block`; a file that ends first is
  // reported.
  void read_block(std::uint32_t block, std::uint32_t bytes);
  void close();

  // Reports `lines`.
  [[noreturn]] void fail(std::initializer_list<LoadReportLine> lines, std::uint32_t block = 0);
  // Reports one line: the path, then `what` is wrong with the file.
  [[noreturn]] void fail_because(std::string_view what, std::uint32_t block = 0);

 private:
  GameFn loader_;
  // The path, then a word for the header's values.
  GuestFrame frame_;
  bool open_ = false;
};

// The version of the library's model and texture table files.
inline constexpr std::uint32_t kModelLibraryVersion = 110;
