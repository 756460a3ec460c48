/*
 * Reads environment variables, keeping an unset one apart from one set to nothing.
 */
#include "runtime/platform/environment.h"

#include <cstdlib>

bool env_is_set(const char* name) { return std::getenv(name) != nullptr; }

std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
