#include "runtime/machine/host_pointer.h"

HostPointer g_host_pointer;
