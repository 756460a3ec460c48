#include "runtime/machine/le_loader.h"

#include "runtime/machine/log.h"

int rt_load_le_image(const std::string&, LeLoadResult&) {
  rt_fatal("rt_load_le_image is not built yet");
}
