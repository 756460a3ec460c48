/*
 * Finds files under names whose case may differ from the request. resolve_case_blind walks the
 * relative path one component at a time, and find_entry looks each one up in the folder resolved
 * so far, so a corrected spelling carries into the next lookup. Folders are listed only when the
 * exact name is missing.
 */
#include "runtime/platform/case_blind_path.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace {

// The cast matters: std::tolower is undefined for negative values other than EOF, which bytes
// above 0x7F give where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::filesystem::path find_entry(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  const std::filesystem::path exact = folder / name;
  // symlink_status does not follow links, so a dangling link still counts as an exact match.
  if (std::filesystem::symlink_status(exact, error).type() !=
          std::filesystem::file_type::not_found &&
      !error) {
    return exact;
  }
  // Of several names that differ only in case, the smallest one wins, so the
  // answer does not depend on the order in which the folder lists them.
  std::filesystem::path found;
  // A folder that cannot be opened sets the error, skips the loop and leaves the exact spelling.
  std::filesystem::directory_iterator it(folder, error);
  const std::filesystem::directory_iterator end;
  for (; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (equal_case_blind(candidate, name) && (found.empty() || it->path() < found))
      found = it->path();
  }
  return found.empty() ? exact : found;
}

}  // namespace

bool equal_case_blind(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::filesystem::path resolve_case_blind(const std::filesystem::path& folder,
                                         std::string_view relative) {
  std::filesystem::path result = folder;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    // Empty components are skipped: "A//B" looks up A, then B.
    if (end > start) result = find_entry(result, std::string(relative.substr(start, end - start)));
    start = end + 1;
  }
  return result;
}
