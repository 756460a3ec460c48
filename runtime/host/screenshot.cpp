/*
 * Names timed screenshots, makes their folder and writes pixels as BMP files through SDL.
 */
#include "runtime/host/screenshot.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr const char* kShotFolder = "shots";

}  // namespace

std::optional<std::string> due_screenshot_path(ScreenshotSchedule& schedule,
                                               std::uint64_t now_ms) {
  if (!schedule.period.due(now_ms)) return std::nullopt;
  char name[32];
  // The counter moves only when a shot is due, so the names follow on: shot_0000.bmp, then
  // shot_0001.bmp.
  std::snprintf(name, sizeof name, "shot_%04d.bmp", schedule.counter++);
  return shot_file_path(name);
}

std::string shot_file_path(const std::string& name) {
  mkdir(kShotFolder, 0777);  // usually there already
  return std::string(kShotFolder) + "/" + name;
}

bool save_argb_bmp(const std::string& path, const std::uint32_t* pixels, int width, int height) {
  // SDL only reads the pixels through a surface made from them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return false;
  const bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
  // Frees only the surface: SDL does not own pixels that it was given, so they stay with the
  // caller.
  SDL_FreeSurface(surface);
  return saved;
}
