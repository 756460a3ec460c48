// Linked into every test program: its machine has the host's services, as the
// program that runs the game has them, before any test runs.
#include "runtime/host/host_services.h"

namespace {

[[maybe_unused]] const bool g_host_services_installed = (install_host_services(), true);

}  // namespace
