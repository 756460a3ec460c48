// Stand-ins until the DOS path services are built.
#include "runtime/machine/dos_path_services.h"
#include "runtime/machine/log.h"

// Each of these ends the program with its own name in the message, so a call shows which service
// is needed first. A program may define a function only once: the real definition has to replace
// its line here.
void rt_dos_open(bool) { rt_fatal("rt_dos_open is not built yet"); }
void dos_make_directory() { rt_fatal("dos_make_directory is not built yet"); }
void dos_remove_directory() { rt_fatal("dos_remove_directory is not built yet"); }
void dos_change_directory() { rt_fatal("dos_change_directory is not built yet"); }
void dos_delete_file() { rt_fatal("dos_delete_file is not built yet"); }
void dos_file_attributes() { rt_fatal("dos_file_attributes is not built yet"); }
void dos_current_directory() { rt_fatal("dos_current_directory is not built yet"); }
void dos_find_first() { rt_fatal("dos_find_first is not built yet"); }
void dos_find_next() { rt_fatal("dos_find_next is not built yet"); }
void dos_rename() { rt_fatal("dos_rename is not built yet"); }
