// Names of files read from a disc image or an archive become names in the
// install folder, so they must name exactly one entry of that folder.
#pragma once

#include <string_view>

// False for "", "." and "..", and for names holding '/', '\', ':' or a NUL
// byte: such a name could reach outside its folder or mean a drive.
bool is_safe_entry_name(std::string_view name);
