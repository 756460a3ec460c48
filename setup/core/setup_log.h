// The setup log: one line per event, written to the log file and handed to
// whoever shows the installation (the window) as it happens.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

// Where setup keeps its log: merix_setup.log in the user's state folder.
std::filesystem::path setup_log_path();

// Starts a new log file at the path, replacing an older one; false when it
// cannot be opened (lines then only reach the listener).
bool setup_log_open(const std::filesystem::path& path);

void setup_log_close();

// Receives every line after it is written to the file; an empty function
// removes the listener. Called on the thread that logs.
void setup_log_set_listener(std::function<void(std::string_view line)> listener);

// Formats one line printf-style (cut to 1023 characters), writes it with a line
// feed and flushes it. Control characters from outside input are shown as '?',
// so a name read from a disc cannot forge log lines. Callable from any thread.
[[gnu::format(printf, 1, 2)]] void setup_log(const char* format, ...);

// The same for a line that says why something failed: it also goes to stderr,
// so that a user who started setup from a terminal reads the reason there,
// with the window as without it.
[[gnu::format(printf, 1, 2)]] void setup_log_failure(const char* format, ...);
