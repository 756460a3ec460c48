/*
 * Lists the places a disc can be read from. optical_drive_roots reads the kernel's mount table,
 * lets disc_mount_points pick the disc file systems out of it, and then adds the CD device nodes
 * found in /dev. A source that cannot be read adds nothing and reports no error, so callers must
 * expect an empty list.
 */
#include "setup/platform/optical_drives.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes as \ooo octal escapes.
std::string unescape_mount_field(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits after it
    // is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// The fields are views into the line, so its text must outlive them; runs of blanks give no empty
// fields.
std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// The number after "sr" in a device name, or -1 when the name is not sr<digits>.
long cd_device_number(const std::string& name) {
  if (name.size() < 3 || name.compare(0, 2, "sr") != 0) return -1;
  long number = 0;
  for (std::size_t i = 2; i < name.size(); ++i) {
    // The limit is tested before the multiplication, so the number stays below 10,000,010 and
    // cannot overflow.
    if (name[i] < '0' || name[i] > '9' || number > 1'000'000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

}  // namespace

std::vector<std::string> disc_mount_points(std::string_view mountinfo) {
  std::vector<std::string> points;
  std::size_t start = 0;
  while (start < mountinfo.size()) {
    const std::size_t end = std::min(mountinfo.find('\n', start), mountinfo.size());
    const std::vector<std::string_view> fields = split_blanks(mountinfo.substr(start, end - start));
    start = end + 1;
    // The number of optional fields before the "-" varies, so the type is found from the
    // separator, while the mount point is always the fifth field.
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || separator == fields.end() || std::next(separator) == fields.end())
      continue;
    const std::string_view type = *std::next(separator);
    if (type == "iso9660" || type == "udf") points.push_back(unescape_mount_field(fields[4]));
  }
  return points;
}

std::vector<std::string> optical_drive_roots() {
  std::ifstream file("/proc/self/mountinfo");
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<std::string> roots = disc_mount_points(text.str());

  std::vector<std::pair<long, std::string>> devices;
  std::error_code error;
  std::filesystem::directory_iterator it("/dev", error);
  const std::filesystem::directory_iterator end;
  for (; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const long number = cd_device_number(name);
    if (number >= 0 && access(it->path().c_str(), R_OK) == 0)
      devices.emplace_back(number, it->path().string());
  }
  // Sorting by number puts sr2 before sr10, which sorting by name would not.
  std::sort(devices.begin(), devices.end());
  for (auto& device : devices) roots.push_back(std::move(device.second));
  return roots;
}
