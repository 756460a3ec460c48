// The questions and messages setup puts to the user: message boxes in the
// window, lines on a terminal, or nothing at all with /quiet.
#pragma once

#include <string_view>

enum class MessageKind { information, warning };

class UserPrompt {
 public:
  virtual ~UserPrompt() = default;

  // Asks a yes-or-no question under the caption; true when the answer is Yes.
  virtual bool ask(std::string_view caption, std::string_view question) = 0;

  // Shows a message under the caption until the user has seen it.
  virtual void tell(MessageKind kind, std::string_view caption, std::string_view message) = 0;
};
