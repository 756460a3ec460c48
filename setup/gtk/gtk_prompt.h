// Message boxes: GTK message dialogs, modal over the parent window when there is one.
#pragma once

#include <gtk/gtk.h>

#include "setup/core/user_prompt.h"

class GtkPrompt final : public UserPrompt {
 public:
  explicit GtkPrompt(GtkWindow* parent) : parent_(parent) {}

  bool ask(std::string_view caption, std::string_view question) override;
  void tell(MessageKind kind, std::string_view caption, std::string_view message) override;

 private:
  GtkWindow* parent_;  // May be null.
};
