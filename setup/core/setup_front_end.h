// What setup shows on a display, kept apart so that the core builds and runs
// without a window toolkit.
#pragma once

#include "setup/core/install.h"
#include "setup/core/user_prompt.h"

class SetupFrontEnd {
 public:
  virtual ~SetupFrontEnd() = default;

  // Connects to the display; false when none can be opened.
  virtual bool open_display() = 0;

  // Message boxes without a window; only after open_display succeeded.
  virtual UserPrompt& message_boxes() = 0;

  // Shows the setup window with the defaults and returns when it is closed:
  // setup's exit code, 1 when the last installation in it failed, else 0.
  virtual int run_window(const SetupOptions& defaults) = 0;
};
