/*
 * Wraps one open picture stream for the loaders of the model library and turns a failed step into
 * the load report. A loader constructs the object, reads header values, allocates its block, reads
 * into it and closes. The frame keeps the path tried last for the object's whole life, so failures
 * can be reported after the stream is closed.
 */
#include "game/pictures/model_library_file.h"

#include <string>

#include "game/pictures/cache_records.h"
#include "game/pictures/library_files.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The directory prefix of models, texture tables and model lists, a text of
// the game's data.
constexpr std::uint32_t kModelPrefix = 0x56CB24;
// The format of the report's line that names a file that does not open.
constexpr std::uint32_t kNotFoundFormat = 0x501D4C;
// The library's version as its reports tell it.
constexpr float kOwnVersion = 1.1f;

constexpr std::uint32_t kValueWordBytes = 4;

}  // namespace

ModelLibraryFile::ModelLibraryFile(GameFn loader, std::uint32_t name, std::uint32_t not_found_line)
    : loader_(loader), frame_(kLibraryNameBytes + kValueWordBytes) {
  open_ = open_library_file(kModelPrefix, name, path());
  // The stream is not marked open here, so the close inside fail does nothing.
  if (!open_) {
    fail({LoadReportLine::with_int(kNotFoundFormat, path()), LoadReportLine::text(not_found_line)});
  }
}

ModelLibraryFile::~ModelLibraryFile() { close(); }

void ModelLibraryFile::close() {
  if (!open_) return;
  // Cleared so that an explicit close, a failure and the destructor together close the stream
  // once.
  open_ = false;
  game_call<GameFn::picture_stream_close>();
}

std::uint32_t ModelLibraryFile::read_header_value(std::uint32_t bytes, std::uint32_t block) {
  const std::uint32_t word = frame_.address() + kLibraryNameBytes;
  // A 2-byte value fills only the low half of the word, so the rest must already be 0 for rd32 to
  // give the value.
  wr32(word, 0);
  const auto read = static_cast<std::int32_t>(
      game_call<GameFn::picture_stream_read>(word, static_cast<std::int32_t>(bytes)));
  if (read != static_cast<std::int32_t>(bytes)) fail_because("ends inside its header", block);
  return rd32(word);
}

void ModelLibraryFile::check_version(std::uint32_t version, const VersionReport& report,
                                     std::uint32_t block) {
  if (version == kModelLibraryVersion) return;
  const auto told = static_cast<float>(static_cast<long double>(version) * rdf64(report.factor));
  fail({LoadReportLine::with_float(report.file_version_format, told),
        LoadReportLine::with_float(report.own_version_format, kOwnVersion),
        LoadReportLine::text(report.line)},
       block);
}

std::uint32_t ModelLibraryFile::allocate(std::uint32_t bytes, const NoBlockReport& report) {
  const std::uint32_t block = game_call<GameFn::picture_alloc>(bytes);
  if (block == 0) {
    fail({LoadReportLine::with_int(report.format, path()), LoadReportLine::text(report.line)});
  }
  return block;
}

void ModelLibraryFile::seek(std::uint32_t offset) {
  game_call<GameFn::picture_stream_seek>(static_cast<std::int32_t>(offset), 0);
}

void ModelLibraryFile::read_block(std::uint32_t block, std::uint32_t bytes) {
  const auto read = static_cast<std::int32_t>(
      game_call<GameFn::picture_stream_read>(block, static_cast<std::int32_t>(bytes)));
  // A negative result is tested first, since the cast would turn it into a large count.
  if (read < 0 || static_cast<std::uint32_t>(read) != bytes) {
    fail_because("ends before the " + std::to_string(bytes) + " bytes that its header announces",
                 block);
  }
}

void ModelLibraryFile::fail(std::initializer_list<LoadReportLine> lines, std::uint32_t block) {
  // fail_picture_load does not come back, so the stream and the block are released before it.
  // Callers without a block pass 0.
  close();
  game_call<GameFn::picture_free>(block);
  fail_picture_load(loader_, lines);
}

void ModelLibraryFile::fail_because(std::string_view what, std::uint32_t block) {
  fail({LoadReportLine::problem(path(), what)}, block);
}
