// Stand-ins until the printf and scanf engines are built.
#include "game/crt/format.h"
#include "runtime/machine/log.h"

std::string crt_format(std::uint32_t, std::uint32_t) { rt_fatal("crt_format is not built yet"); }
int crt_scan(ScanSource&, std::uint32_t, std::uint32_t) { rt_fatal("crt_scan is not built yet"); }
