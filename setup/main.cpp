/*
 * Sets up signal handling before setup starts, then lets a signal affect the exit code.
 */
#include "setup/core/setup_main.h"
#include "setup/core/stop_signals.h"
#include "setup/gtk/gtk_front_end.h"

int main(int argc, char** argv) {
  stop_installations_on_signals();
  GtkFrontEnd front_end;
  return exit_code_unless_signalled(setup_main(argc, argv, front_end));
}
