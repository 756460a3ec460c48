// The optical drives of a Linux machine: discs mounted as ISO9660 or UDF file
// systems, and the readable CD device nodes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Mount points of ISO9660 and UDF file systems in a /proc/self/mountinfo text,
// in the order listed.
std::vector<std::string> disc_mount_points(std::string_view mountinfo);

// The mounted discs, then the readable /dev/sr* devices in number order.
std::vector<std::string> optical_drive_roots();
