// Faults on guest memory: first touches commit their 64 KB block, and the
// write watch (MX_WATCH) reports writes into one watched range.
#pragma once

#include "runtime/platform/guest_address_space.h"

HostFaultAnswer rt_exception_handler(const HostFault& fault);

// Reads MX_WATCH ("address[,length[,hits]]", hexadecimal, hexadecimal,
// decimal) and arms the write watch on the first page of that range.
void rt_arm_watch();

// Drops the watch and the count of logged commits (a new program run).
void reset_guest_faults();
