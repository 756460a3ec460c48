// A user who answers every question the same way and whose prompts a test reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/core/user_prompt.h"

class ScriptedPrompt final : public UserPrompt {
 public:
  explicit ScriptedPrompt(bool answer) : answer_(answer) {}

  bool ask(std::string_view caption, std::string_view question) override {
    shown_.push_back("? " + std::string(caption) + ": " + std::string(question));
    if (while_asking_) while_asking_();
    return answer_;
  }

  void tell(MessageKind kind, std::string_view caption, std::string_view message) override {
    shown_.push_back((kind == MessageKind::warning ? "! " : "i ") + std::string(caption) + ": " +
                     std::string(message));
  }

  // Runs while the next questions are open, before they are answered.
  void while_asking(std::function<void()> action) { while_asking_ = std::move(action); }

  // Every question ("? caption: text"), information ("i ...") and warning ("! ...") in order.
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  bool answer_;
  std::function<void()> while_asking_;
  std::vector<std::string> shown_;
};
