// Stand-ins until the options and the menu bar are built.
#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/machine/log.h"

// Gives the options object real storage, while each function only calls rt_fatal with its own name
// in the message. Code that touches g_host_options directly therefore links and runs, but the
// first call to load, save or menu code ends in rt_fatal.
HostOptions g_host_options;

void rt_load_options(const std::string&) { rt_fatal("rt_load_options is not built yet"); }
void rt_save_options() { rt_fatal("rt_save_options is not built yet"); }
void rt_save_fullscreen() { rt_fatal("rt_save_fullscreen is not built yet"); }
// Like the other functions here that have a result, this has no return statement and relies on
// rt_fatal not coming back; running off the end would be undefined behaviour.
int rt_ini_get_int(const char*, const char*, int, int, int) {
  rt_fatal("rt_ini_get_int is not built yet");
}
void rt_ini_set_int(const char*, const char*, int) { rt_fatal("rt_ini_set_int is not built yet"); }
int rt_space_fps() { rt_fatal("rt_space_fps is not built yet"); }
void rt_set_space_fps(int) { rt_fatal("rt_set_space_fps is not built yet"); }
void rt_build_menu_bar() { rt_fatal("rt_build_menu_bar is not built yet"); }
void rt_update_menu_checks() { rt_fatal("rt_update_menu_checks is not built yet"); }
void rt_on_menu_command(int) { rt_fatal("rt_on_menu_command is not built yet"); }
void rt_attach_menu_bar(bool) { rt_fatal("rt_attach_menu_bar is not built yet"); }
unsigned menu_command_event_type() { rt_fatal("menu_command_event_type is not built yet"); }
int menu_strip_height() { rt_fatal("menu_strip_height is not built yet"); }
void menu_strip_draw() { rt_fatal("menu_strip_draw is not built yet"); }
bool menu_strip_handle_event(const SDL_Event&) { rt_fatal("menu_strip_handle_event is not built yet"); }
