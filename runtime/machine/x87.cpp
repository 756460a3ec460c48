#include "runtime/machine/x87.h"

#include "runtime/machine/log.h"

std::int64_t rt_x87_store_integer(const long double*, unsigned) {
  rt_fatal("rt_x87_store_integer is not built yet");
}
void rt_x87_round_to_integral(long double*, const long double*) {
  rt_fatal("rt_x87_round_to_integral is not built yet");
}
void rt_x87_save_state(std::uint32_t) { rt_fatal("rt_x87_save_state is not built yet"); }
void rt_x87_restore_state(std::uint32_t) { rt_fatal("rt_x87_restore_state is not built yet"); }
