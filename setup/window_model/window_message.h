// What the installation tells the setup window while it runs: the messages
// the worker thread posts and the window takes on its own thread.
#pragma once

#include <string>
#include <variant>

// One line of the setup log.
struct LogLineMessage {
  std::string text;
};

// How far the installation is, in permille (0..1000).
struct ProgressMessage {
  int permille = 0;
};

// The installation ended; always the last message of an installation.
struct ResultMessage {
  bool installed = false;
};

using WindowMessage = std::variant<LogLineMessage, ProgressMessage, ResultMessage>;
