#include "setup/gtk/gtk_front_end.h"

#include "setup/gtk/setup_window.h"
#include "setup/platform/detached_process.h"

bool GtkFrontEnd::open_display() { return gtk_init_check(nullptr, nullptr) != FALSE; }

void GtkFrontEnd::run_window(const SetupOptions& defaults) {
  SetupWindow window(defaults, {do_install, start_detached});
  window.run();
}
