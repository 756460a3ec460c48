// Diagnostic switches come from environment variables.
#pragma once

#include <optional>
#include <string>

// True when the variable exists (an empty value counts as set).
bool env_is_set(const char* name);

// The variable's value, or nothing when it is unset.
std::optional<std::string> env_value(const char* name);
