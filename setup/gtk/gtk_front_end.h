// setup's display in GTK 3: message boxes and the setup window.
#pragma once

#include "setup/core/setup_front_end.h"
#include "setup/gtk/gtk_prompt.h"

class GtkFrontEnd final : public SetupFrontEnd {
 public:
  bool open_display() override;
  UserPrompt& message_boxes() override { return message_boxes_; }
  int run_window(const SetupOptions& defaults) override;

 private:
  GtkPrompt message_boxes_{nullptr};
};
