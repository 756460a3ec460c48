// Stand-in until the DOS services are built.
#include "runtime/machine/dos_services.h"
#include "runtime/machine/log.h"

void rt_int21_dos() { rt_fatal("rt_int21_dos is not built yet"); }
