#include "game/shell/replaced_file.h"

#include <string_view>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// The last characters a temporary name may take, in the order they are tried.
constexpr std::string_view kTemporaryMarks = "$#~!_0123456789";
constexpr std::uint32_t kExistenceTest = 0;  // access mode: whether the file exists

bool file_exists(std::uint32_t name) {
  return static_cast<std::int32_t>(game_call<GameFn::access>(name, kExistenceTest)) == 0;
}

// Puts into `temporary` the name of `length` characters with its last
// character replaced by each temporary mark in turn (never by the one it
// has) and asks `take` of each, until `take` answers true; false when none
// was taken.
template <typename Take>
bool try_temporary_names(std::uint32_t name, std::uint32_t length, std::uint32_t temporary,
                         Take take) {
  game_call<GameFn::strcpy>(temporary, name);
  const std::uint32_t last = temporary + length - 1;
  const std::uint8_t own = rd8(last);
  for (const char mark : kTemporaryMarks) {
    if (static_cast<std::uint8_t>(mark) == own) continue;
    wr8(last, static_cast<std::uint8_t>(mark));
    if (take()) return true;
  }
  return false;
}

// The first temporary name that names no file yet: neither the file it is to
// replace nor one of the user's is ever opened for writing. False when every
// mark names a file.
bool make_temporary_name(std::uint32_t name, std::uint32_t length, std::uint32_t temporary) {
  return try_temporary_names(name, length, temporary,
                             [temporary] { return !file_exists(temporary); });
}

FileReplacement write_temporary(std::uint32_t temporary, std::uint32_t mode,
                                const std::function<bool(std::uint32_t)>& write) {
  const std::uint32_t stream = game_call<GameFn::fopen>(temporary, mode);
  if (stream == 0) return FileReplacement::not_created;
  const bool written = write(stream);
  // The close writes what the stream still holds, so it can fail too.
  const bool closed = game_call<GameFn::fclose>(stream) == 0;
  if (!written) return FileReplacement::not_written;
  return closed ? FileReplacement::done : FileReplacement::not_closed;
}

void log_failure(std::uint32_t name, const char* reason) {
  rt_log_printf("files: %s is not replaced: %s\n", read_guest_text(name).c_str(), reason);
}

// One host step: until it, the name holds the earlier file, after it the new
// one.
FileReplacement put_in_place(std::uint32_t name, std::uint32_t temporary) {
  if (crt_replace(temporary, name) == 0) return FileReplacement::done;
  game_call<GameFn::unlink>(temporary);
  log_failure(name, "the new file cannot take its place");
  return FileReplacement::not_replaced;
}

const char* reason_of(FileReplacement failure) {
  switch (failure) {
    case FileReplacement::not_created: return "its temporary file cannot be created";
    case FileReplacement::not_written: return "a write failed";
    case FileReplacement::not_closed: return "the close could not write the rest";
    case FileReplacement::done:
    case FileReplacement::not_replaced: break;
  }
  return "";
}

// Puts the temporary file back under the missing name when `complete` accepts
// it.
bool put_back(std::uint32_t name, std::uint32_t temporary,
              const std::function<bool(std::uint32_t)>& complete) {
  if (!file_exists(temporary)) return false;
  const std::string missing = read_guest_text(name);
  const std::string left = read_guest_text(temporary);
  if (!complete(temporary)) {
    rt_log_printf("files: %s is missing; %s beside it is not complete and stays as it is\n",
                  missing.c_str(), left.c_str());
    return false;
  }
  if (crt_replace(temporary, name) != 0) {
    rt_log_printf("files: %s is missing; its complete new file %s cannot take its place\n",
                  missing.c_str(), left.c_str());
    return false;
  }
  rt_log_printf("files: %s was missing; its complete new file %s takes its place\n",
                missing.c_str(), left.c_str());
  return true;
}

}  // namespace

FileReplacement replace_file(std::uint32_t name, std::uint32_t mode,
                             const std::function<bool(std::uint32_t stream)>& write) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  GuestFrame temporary(length + 1);
  FileReplacement outcome = FileReplacement::not_created;
  if (length != 0 && make_temporary_name(name, length, temporary.address()))
    outcome = write_temporary(temporary.address(), mode, write);
  if (outcome == FileReplacement::done) return put_in_place(name, temporary.address());
  if (outcome != FileReplacement::not_created) game_call<GameFn::unlink>(temporary.address());
  log_failure(name, reason_of(outcome));
  return outcome;
}

bool finish_cut_short_replacement(std::uint32_t name,
                                  const std::function<bool(std::uint32_t temporary)>& complete) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  if (length == 0 || file_exists(name)) return false;
  GuestFrame temporary(length + 1);
  return try_temporary_names(name, length, temporary.address(), [&] {
    return put_back(name, temporary.address(), complete);
  });
}
