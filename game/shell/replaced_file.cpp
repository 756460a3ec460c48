#include "game/shell/replaced_file.h"

#include <algorithm>
#include <iterator>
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

// A DOS name as a guest text for the game's file routines, for as long as it
// lives.
class GuestName {
 public:
  explicit GuestName(const std::string& text)
      : frame_(static_cast<std::uint32_t>(text.size()) + 1) {
    write_guest_text(frame_.address(), text);
  }
  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};

bool has_file(const std::string& dos_name) { return file_exists(GuestName(dos_name).address()); }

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

// Puts the temporary file back under the missing name when `complete` accepts
// it.
bool put_back(std::uint32_t name, std::uint32_t temporary,
              const std::function<bool(std::uint32_t)>& complete) {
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

// The names of `kept_dos_names` whose temporary names are those of `name`:
// `name` itself and those that differ from it in their last character only.
KeptFileNames names_sharing_temporaries(const std::string& name,
                                        const KeptFileNames& kept_dos_names) {
  KeptFileNames sharing{name};
  for (const std::string& other : kept_dos_names)
    if (share_temporary_names(name, other)) sharing.push_back(other);
  return sharing;
}

// Whether the files named `one` and `other` hold the same bytes; false when
// either cannot be read.
bool same_contents(std::uint32_t one, std::uint32_t other) {
  constexpr std::uint32_t kComparedBlockBytes = 4096;
  const std::int32_t first = crt_open(one, kOpenRead | kOpenBinary);
  const std::int32_t second = first < 0 ? -1 : crt_open(other, kOpenRead | kOpenBinary);
  GuestFrame blocks(2 * kComparedBlockBytes);
  const std::uint32_t block_one = blocks.address();
  const std::uint32_t block_other = block_one + kComparedBlockBytes;
  bool same = second >= 0;
  for (std::int32_t read = 1; same && read > 0;) {
    read = crt_read(static_cast<std::uint32_t>(first), block_one, kComparedBlockBytes);
    same = read >= 0 &&
           crt_read(static_cast<std::uint32_t>(second), block_other, kComparedBlockBytes) == read;
    for (std::int32_t i = 0; same && i < read; ++i)
      same = rd8(block_one + i) == rd8(block_other + i);
  }
  if (second >= 0) crt_close(static_cast<std::uint32_t>(second));
  if (first >= 0) crt_close(static_cast<std::uint32_t>(first));
  return same;
}

// Why a left-over file under temporary names that several kept names share
// is a copy of nothing: it is a new file cut off (`whole` refuses it), or the
// same as the file of one of those names; none when it may be the only copy
// of a write.
std::optional<std::string> why_no_only_copy(std::uint32_t left, const KeptFileNames& sharing,
                                            const std::function<bool(std::uint32_t)>& whole) {
  if (!whole(left)) return "a new file cut off";
  for (const std::string& name : sharing)
    if (has_file(name) && same_contents(left, GuestName(name).address()))
      return "the same as " + name;
  return std::nullopt;
}

// The last part of a DOS path: the file's name in its folder.
std::string file_name_of(const std::string& dos_path) {
  return dos_path.substr(dos_path.find_last_of('\\') + 1);
}

// "A", "A or B", "A, B or C".
std::string either_of(const KeptFileNames& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) text += i + 1 == names.size() ? " or " : ", ";
    text += file_name_of(names[i]);
  }
  return text;
}

// The names of `sharing` that have no whole file: none, or one that `whole`
// refuses.
KeptFileNames without_whole_file(const KeptFileNames& sharing,
                                 const std::function<bool(std::uint32_t)>& whole) {
  KeptFileNames wanting;
  std::copy_if(sharing.begin(), sharing.end(), std::back_inserter(wanting),
               [&](const std::string& name) { return !whole(GuestName(name).address()); });
  return wanting;
}

// Tells the user, in the log and on the terminal, of a complete left-over
// that may be the only copy of a file of `wanting` (names that have no whole
// file, at least one), where it lies on the host and how to get back what it
// holds.
void tell_of_possible_only_copy(std::uint32_t left, const KeptFileNames& wanting) {
  const std::string host = rt_dos_host_path(read_guest_text(left), false).host;
  const std::string rename_to =
      wanting.size() == 1 ? file_name_of(wanting.front()) : "the one it belongs to";
  rt_log_and_tell_user("files",
                       "%s is complete and may be the only copy of %s, which %s no whole file, "
                       "and stays as it is: to get back what it holds, rename it to %s, or "
                       "delete it",
                       host.c_str(), either_of(wanting).c_str(),
                       wanting.size() == 1 ? "has" : "have", rename_to.c_str());
}

// Whether `name` is the first name of `kept_dos_names` among those that share
// its temporary names (or is none of them): the one whose clean-up tells of
// the files kept under those names, once for all of them.
bool first_of_those_sharing(const std::string& name, const KeptFileNames& kept_dos_names) {
  const auto first = std::find_if(
      kept_dos_names.begin(), kept_dos_names.end(),
      [&](const std::string& other) { return other == name || share_temporary_names(name, other); });
  return first == kept_dos_names.end() || *first == name;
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
  // Whose new file one under shared temporary names is cannot be told: the
  // clean-up deals with those.
  if (names_sharing_temporaries(dos_name(read_guest_text(name)), kept_dos_names).size() > 1)
    return false;
  GuestFrame temporary(length + 1);
  return try_temporary_names(name, length, temporary.address(), [&] {
    if (names_a_kept_file(temporary.address(), kept_dos_names) || !file_exists(temporary.address()))
      return false;
    return put_back(name, temporary.address(), complete);
  });
}

void remove_left_over_temporaries(std::uint32_t name, const KeptFileNames& kept,
                                  const std::function<bool(std::uint32_t)>& whole,
                                  const std::function<bool(std::uint32_t)>& left_over) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  if (length == 0) return;
  const KeptFileNames kept_dos_names = dos_names(kept);
  const std::string own = dos_name(read_guest_text(name));
  const KeptFileNames sharing = names_sharing_temporaries(own, kept_dos_names);
  const bool shared = sharing.size() > 1;
  // Asked once, when a left-over file is found: which of the names that
  // share its temporary names have no whole file. While there is none, every
  // left-over may go; else one may be all that is left of such a file, which
  // the restore left as it is.
  std::optional<KeptFileNames> wanting;
  GuestFrame temporary(length + 1);
  try_temporary_names(name, length, temporary.address(), [&] {
    const std::uint32_t left = temporary.address();
    if (names_a_kept_file(left, kept_dos_names) || !file_exists(left) || !left_over(left))
      return false;
    if (!wanting) wanting = without_whole_file(sharing, whole);
    std::optional<std::string> why;
    if (wanting->empty())
      why = "left by a replacement of " + read_guest_text(name) + " cut short";
    else if (shared)
      why = why_no_only_copy(left, sharing, whole);
    if (why) {
      if (static_cast<std::int32_t>(game_call<GameFn::unlink>(left)) == 0)
        rt_log_printf("files: %s, %s, is deleted\n", read_guest_text(left).c_str(), why->c_str());
    } else if (shared && first_of_those_sharing(own, kept_dos_names)) {
      tell_of_possible_only_copy(left, *wanting);
    }
    return false;
  });
}
