#include "game/shell/replaced_file.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// The last characters a temporary name may take, in the order they are tried:
// never a digit or a letter, which the names of the game's own files end in.
constexpr std::string_view kTemporaryMarks = "$#~!_";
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

// When every temporary name is taken: the first file under one that
// `own_left_over` takes for what a write of this file cut short left, which
// the new file may then be written over. False when none is.
bool take_left_over_temporary(std::uint32_t name, std::uint32_t length, std::uint32_t temporary,
                              const std::function<bool(std::uint32_t)>& own_left_over) {
  if (!own_left_over ||
      !try_temporary_names(name, length, temporary, [&] { return own_left_over(temporary); }))
    return false;
  rt_log_printf("files: every temporary name of %s is taken; %s, left by a write of it cut "
                "short, is written over\n",
                read_guest_text(name).c_str(), read_guest_text(temporary).c_str());
  return true;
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

// The canonical DOS form of a file name, which every spelling of the same
// file shares.
std::string dos_name(const std::string& text) {
  DosPath path;
  return rt_dos_normalize_path(text, path) == DosPathStatus::ok ? path.text : dos_upper(text);
}

KeptFileNames dos_names(const KeptFileNames& names) {
  KeptFileNames canonical;
  for (const std::string& name : names) canonical.push_back(dos_name(name));
  return canonical;
}

bool names_a_kept_file(std::uint32_t name, const KeptFileNames& kept_dos_names) {
  const std::string canonical = dos_name(read_guest_text(name));
  return std::find(kept_dos_names.begin(), kept_dos_names.end(), canonical) !=
         kept_dos_names.end();
}

// Whether two names differ in their last character only, and so have the
// same temporary names.
bool share_temporary_names(const std::string& one, const std::string& other) {
  return one != other && one.size() == other.size() &&
         one.compare(0, one.size() - 1, other, 0, other.size() - 1) == 0;
}

// Whether a name of `kept_dos_names` that shares its temporary names with
// `name` has no file: a file under one of them may then be the only copy of
// that file's first write, which no restore can give to one name.
bool a_name_sharing_them_has_no_file(const std::string& name,
                                     const KeptFileNames& kept_dos_names) {
  return std::any_of(kept_dos_names.begin(), kept_dos_names.end(), [&](const std::string& other) {
    if (!share_temporary_names(name, other)) return false;
    const GuestFrame text(static_cast<std::uint32_t>(other.size()) + 1);
    write_guest_text(text.address(), other);
    return !file_exists(text.address());
  });
}

// Puts the temporary file back under the missing name when `complete` accepts
// it, unless it may be the new file of another name with the same temporary
// names (`shared`): then it stays, and the log says how to put it back by
// hand.
bool put_back(std::uint32_t name, std::uint32_t temporary, bool shared,
              const std::function<bool(std::uint32_t)>& complete) {
  const std::string missing = read_guest_text(name);
  const std::string left = read_guest_text(temporary);
  if (!complete(temporary)) {
    rt_log_printf("files: %s is missing; %s beside it is not complete and stays as it is\n",
                  missing.c_str(), left.c_str());
    return false;
  }
  if (shared) {
    rt_log_printf("files: %s is missing; %s beside it is complete but may be the new file of "
                  "another file named like it and stays as it is: rename it to %s to get back "
                  "what it holds, or delete it\n",
                  missing.c_str(), left.c_str(), missing.c_str());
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
                             const std::function<bool(std::uint32_t stream)>& write,
                             const std::function<bool(std::uint32_t temporary)>& own_left_over) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  GuestFrame temporary(length + 1);
  if (length != 0 && !make_temporary_name(name, length, temporary.address()) &&
      !take_left_over_temporary(name, length, temporary.address(), own_left_over)) {
    log_failure(name, "every temporary name beside it names a file that is not its own "
                      "(move or delete those files)");
    return FileReplacement::not_created;
  }
  FileReplacement outcome = FileReplacement::not_created;
  if (length != 0) outcome = write_temporary(temporary.address(), mode, write);
  if (outcome == FileReplacement::done) return put_in_place(name, temporary.address());
  if (outcome != FileReplacement::not_created) game_call<GameFn::unlink>(temporary.address());
  log_failure(name, reason_of(outcome));
  return outcome;
}

bool begins_as(std::uint32_t name, std::uint32_t bytes, std::uint32_t count) {
  const std::int32_t handle = crt_open(name, kOpenRead | kOpenBinary);
  if (handle < 0) return false;
  GuestFrame start(count);
  const std::int32_t read = crt_read(static_cast<std::uint32_t>(handle), start.address(), count);
  crt_close(static_cast<std::uint32_t>(handle));
  if (read < 0) return false;
  for (std::int32_t i = 0; i < read; ++i)
    if (rd8(start.address() + i) != rd8(bytes + i)) return false;
  return true;
}

bool finish_cut_short_replacement(std::uint32_t name, const KeptFileNames& kept,
                                  const std::function<bool(std::uint32_t temporary)>& complete) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  if (length == 0 || file_exists(name)) return false;
  const KeptFileNames kept_dos_names = dos_names(kept);
  const std::string missing = dos_name(read_guest_text(name));
  const bool shared = std::any_of(kept_dos_names.begin(), kept_dos_names.end(),
                                  [&](const std::string& other) {
                                    return share_temporary_names(missing, other);
                                  });
  GuestFrame temporary(length + 1);
  return try_temporary_names(name, length, temporary.address(), [&] {
    if (names_a_kept_file(temporary.address(), kept_dos_names) || !file_exists(temporary.address()))
      return false;
    return put_back(name, temporary.address(), shared, complete);
  });
}

void remove_left_over_temporaries(std::uint32_t name, const KeptFileNames& kept,
                                  const std::function<bool(std::uint32_t)>& whole,
                                  const std::function<bool(std::uint32_t)>& left_over) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  if (length == 0) return;
  const KeptFileNames kept_dos_names = dos_names(kept);
  // Asked once, when a left-over file is found: whether left-overs may go.
  std::optional<bool> deletable;
  GuestFrame temporary(length + 1);
  try_temporary_names(name, length, temporary.address(), [&] {
    const std::uint32_t left = temporary.address();
    if (names_a_kept_file(left, kept_dos_names) || !file_exists(left) || !left_over(left))
      return false;
    // A left-over may be all that is left of the file when it is not whole,
    // or of a file named like it that has none, which the restore left as
    // it is: none goes then.
    if (!deletable)
      deletable = whole(name) &&
                  !a_name_sharing_them_has_no_file(dos_name(read_guest_text(name)), kept_dos_names);
    if (!*deletable) return true;
    if (static_cast<std::int32_t>(game_call<GameFn::unlink>(left)) == 0) {
      rt_log_printf("files: %s, left by a replacement of %s cut short, is deleted\n",
                    read_guest_text(left).c_str(), read_guest_text(name).c_str());
    }
    return false;
  });
}
