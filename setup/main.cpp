#include "setup/core/setup_main.h"
#include "setup/gtk/gtk_front_end.h"

int main(int argc, char** argv) {
  GtkFrontEnd front_end;
  return setup_main(argc, argv, front_end);
}
