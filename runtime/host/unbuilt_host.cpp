// Host services whose machinery is not built yet. Each one stops the program
// with a message that names it.
#include "runtime/host/mixer.h"
#include "runtime/host/presenter.h"
#include "runtime/machine/log.h"

void rt_present_frame(bool) { rt_fatal("rt_present_frame is not built yet"); }
int rt_count_active_voices() { rt_fatal("rt_count_active_voices is not built yet"); }
