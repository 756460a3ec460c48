/*
 * Builds a moment's file name, such as `movie_output_frame_2.bmp` for `movie_output_frame:2`.
 */
#include "runtime/host/screenshot_moments.h"

std::string shot_moment_file_name(const GameMoment& moment, const char* extension) {
  return std::string(game_function_info(moment.entry).name) + "_" + std::to_string(moment.count) +
         extension;
}
