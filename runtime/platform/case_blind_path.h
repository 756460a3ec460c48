// Disc and DOS names are case-blind; Linux names are not. A mounted disc shows
// merix.zip where the game asks for MERIX.ZIP.
#pragma once

#include <filesystem>
#include <string_view>

// Whether two names are equal ignoring ASCII case.
bool equal_case_blind(std::string_view a, std::string_view b);

// Resolves a relative path below a folder component by component: the exact
// name when it exists, else the entry of that folder whose name matches
// ignoring case (of several, the smallest name). A component that matches
// nothing keeps its spelling, so the result names the file a new one would be
// created as.
std::filesystem::path resolve_case_blind(const std::filesystem::path& folder,
                                         std::string_view relative);
