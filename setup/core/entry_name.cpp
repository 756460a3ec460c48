/*
 * Tests a name first as a whole, then for forbidden characters.
 */
#include "setup/core/entry_name.h"

bool is_safe_entry_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is given because the NUL would otherwise end the set.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}
