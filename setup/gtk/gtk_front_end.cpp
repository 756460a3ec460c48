/*
 * Ties setup to GTK: it reports a missing display as false instead of ending the process, and runs
 * the setup window with the installer behind it.
 */
#include "setup/gtk/gtk_front_end.h"

#include "setup/gtk/setup_window.h"
#include "setup/platform/detached_process.h"

bool GtkFrontEnd::open_display() { return gtk_init_check(nullptr, nullptr) != FALSE; }

int GtkFrontEnd::run_window(const SetupOptions& defaults) {
  const auto install = [](const SetupOptions& options, const ProgressCallback& callback) {
    return do_install(options, callback);
  };
  SetupWindow window(defaults, {install, start_detached});
  return window.run();
}
