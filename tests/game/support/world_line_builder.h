// The world's line resource as tests build it: lines joined by a line end,
// the last one ended too unless a test leaves it open.
//
//   world_line_resource({"Alpha", "Beta"})              // "Alpha\r\nBeta\r\n"
//   world_line_resource({"AB", "CD"}, "\n")             // "AB\nCD\n"
//   world_line_resource({"Alpha", "Last"}, "\r\n", false)  // "Alpha\r\nLast"
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string world_line_resource(const std::vector<std::string>& lines,
                                std::string_view line_end = "\r\n", bool last_ended = true);
