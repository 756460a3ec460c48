// The prompts of setup without a window.
#pragma once

#include <cstdio>

#include "setup/core/user_prompt.h"

// /quiet: every question is answered Yes and only warnings are shown, on
// standard error.
class QuietPrompt final : public UserPrompt {
 public:
  bool ask(std::string_view caption, std::string_view question) override;
  void tell(MessageKind kind, std::string_view caption, std::string_view message) override;
};

// A terminal: questions are answered by a line that starts with y or Y;
// information goes to `out`, warnings and questions to `err`. Without a
// terminal to answer on, every question is answered No, saying so.
class TerminalPrompt final : public UserPrompt {
 public:
  TerminalPrompt(std::FILE* in, std::FILE* out, std::FILE* err, bool interactive)
      : in_(in), out_(out), err_(err), interactive_(interactive) {}

  bool ask(std::string_view caption, std::string_view question) override;
  void tell(MessageKind kind, std::string_view caption, std::string_view message) override;

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  bool interactive_;
};
