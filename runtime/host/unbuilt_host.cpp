// Host services whose machinery is not built yet. Each one stops the program
// with a message that names it.
#include "runtime/host/mixer.h"
#include "runtime/machine/log.h"

int rt_count_active_voices() { rt_fatal("rt_count_active_voices is not built yet"); }
