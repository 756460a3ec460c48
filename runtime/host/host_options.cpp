/*
 * Keeps the options in memory and in the ini file in step. Loading fixes the path, creates a
 * missing file, reads the values through a clamp and then migrates older files; the other
 * functions use that path. Saving writes one key at a time from g_host_options. The space frame
 * rate is held apart as a cached tick count, which a load clears and the setter replaces.
 */
#include "runtime/host/host_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/ini_file.h"

HostOptions g_host_options;

namespace {

// Before the options are loaded there is no file: reads give the defaults and
// writes go nowhere.
std::string g_options_path;

// Game-clock units of four timer ticks per space frame; -1 until first used.
int g_space_pacing_ticks = -1;

constexpr int kMaxPacingTicks = 6;
// A file without the key counts as version 1. Raising this number makes the migration run once
// more on files with a lower one and overwrite their three filter keys.
constexpr int kSettingsVersion = 2;

// Used only when no file exists. Keys that it leaves out, such as VSync or the [input] ones, take
// the fallbacks in read_options. Its SettingsVersion must equal kSettingsVersion, or a newly
// written file would be migrated at once.
constexpr const char* kDefaultOptionsText =
    "; Velmora - PC options\r\n"
    "\r\n"
    "[video]\r\n"
    "; 1 = start in fullscreen, 0 = in a window (Alt+Enter switches and is remembered)\r\n"
    "Fullscreen=1\r\n"
    "; How the game's own picture is brought up to your screen:\r\n"
    "; Filter: 4 xBR (smooth edges, sharp), 0 nearest (blocky), 1 bilinear (soft), "
    "2 bicubic (smooth), 3 sharp bilinear\r\n"
    "Filter=4\r\n"
    "; Sharpen: contrast-adaptive sharpening after upscaling, 0 off, 1 low, 2 medium, 3 high\r\n"
    "Sharpen=1\r\n"
    "; FXAA: smooth jagged edges of the game's picture before upscaling, 0/1\r\n"
    "FXAA=0\r\n"
    "; Aspect: 0 4:3 like the original monitors, 1 stretch to the screen, "
    "2 whole multiples (square pixels)\r\n"
    "Aspect=0\r\n"
    "; RenderScale: the game's live 3D is rendered at this multiple of its own resolution "
    "(1 = original, up to 4; 5 and 6 draw as 4)\r\n"
    "RenderScale=4\r\n"
    "; Widescreen: 0 off, 1 zoom to the picture (removes black bars, never cuts or stretches),\r\n"
    ";             2 fill the screen (cuts some of the top and bottom, follows the action)\r\n"
    "Widescreen=1\r\n"
    "ShowFPS=0\r\n"
    "SettingsVersion=2\r\n"
    "\r\n"
    "[game]\r\n"
    "; FullMovies: 1 = movies fill the window, 0 = the original small picture in the middle\r\n"
    "FullMovies=1\r\n"
    "; MovieColors: 16 = movies in 16-bit colour (no banding), 8 = the original 256 colours\r\n"
    "MovieColors=16\r\n"
    "; SpaceFps: frame rate of space and combat. The enemy AI steering rocks a ship back and "
    "forth a fixed\r\n"
    ";           number of frames, so more fps = faster rocking. 14 or 18 = slow, as in 1995 "
    "(18 default),\r\n"
    ";           24 / 36 / 72 = smoother pictures but the rocking turns into shaking, "
    "0 = no limit\r\n"
    "SpaceFps=18\r\n";

// 72 / rate rounded; no pacing at a rate of 0 or less. Never more than six
// units per frame (12 fps).
int pacing_ticks_for_rate(int rate) {
  if (rate <= 0) return 0;
  // Adding half the rate before dividing rounds to the nearest: 18 gives 81 / 18 = 4 units, 14
  // gives 79 / 14 = 5. A rate of 10 gives 7, which the limit cuts to 6.
  return std::min((rate / 2 + 72) / rate, kMaxPacingTicks);
}

int video_int(const char* key, int fallback, int minimum, int maximum) {
  return rt_ini_get_int("video", key, fallback, minimum, maximum);
}

// The fallbacks repeat the initial values of HostOptions and must change together with them, or a
// missing key would mean something different before and after loading. Values out of range are
// clamped to the nearest bound, not replaced by the fallback.
void read_options() {
  HostOptions& o = g_host_options;
  o.fullscreen = video_int("Fullscreen", 1, 0, 1);
  o.filter = video_int("Filter", 4, 0, 4);
  o.sharpen = video_int("Sharpen", 1, 0, 3);
  o.fxaa = video_int("FXAA", 0, 0, 1);
  o.aspect = video_int("Aspect", 0, 0, 2);
  o.vsync = video_int("VSync", 1, 0, 1);
  o.render_scale = video_int("RenderScale", 4, 1, 6);
  o.show_fps = video_int("ShowFPS", 0, 0, 1);
  o.frame_limit = video_int("FrameLimit", 0, 0, 200);
  o.widescreen = video_int("Widescreen", 1, 0, 2);
  o.hd_text = video_int("HDText", 1, 0, 1);
  o.mouse_sensitivity = rt_ini_get_int("input", "MouseSensitivity", 100, 10, 800);
  o.invert_mouse_y = rt_ini_get_int("input", "InvertMouseY", 0, 0, 1);
}

// Sets a [video] option that the migration gives a new value; notes its key
// and earlier value in `changes` when the value differs.
void migrate_video_option(const char* key, int& option, int value, std::string& changes) {
  // Compares the clamped value in memory, not the file's text: Filter=9 was read as 4, so a move
  // to 4 is not listed, though the key is still rewritten below.
  if (option != value) {
    // The first entry gets a space because the log text before it ends in a colon.
    changes += changes.empty() ? " " : ", ";
    changes += std::string(key) + " " + std::to_string(option) + " -> " + std::to_string(value);
  }
  option = value;
  rt_ini_set_int("video", key, value);
}

// Files from before the xBR filter (without the settings version, as a file
// written by hand may be too) get the filter settings that came with it;
// the log names each value it changed.
void migrate_options() {
  if (ini_get_int(g_options_path, "video", "SettingsVersion", 1) >= kSettingsVersion) return;
  HostOptions& o = g_host_options;
  std::string changes;
  migrate_video_option("Filter", o.filter, 4, changes);
  migrate_video_option("Sharpen", o.sharpen, 1, changes);
  migrate_video_option("FXAA", o.fxaa, 0, changes);
  // Written after the three options, so a run that ends before this point migrates the file again
  // next time.
  rt_ini_set_int("video", "SettingsVersion", kSettingsVersion);
  rt_log_printf("options: %s is from before SettingsVersion=%d; the filter settings of that "
                "version replace its own:%s\n",
                g_options_path.c_str(), kSettingsVersion,
                changes.empty() ? " none of its values changed" : changes.c_str());
}

}  // namespace

void rt_load_options(const std::string& folder) {
  // Must be set before anything else here, since the ini helpers all work on this path.
  g_options_path = folder + "/merix_pc.ini";
  g_space_pacing_ticks = -1;  // worked out again from the file just loaded
  struct stat existing {};
  // The write is tried only if stat fails, so a file that is found is not overwritten. A failed
  // write is just logged, and loading goes on.
  if (stat(g_options_path.c_str(), &existing) != 0 &&
      !ini_write_file(g_options_path, kDefaultOptionsText))
    rt_log_printf("options: %s cannot be written; the defaults hold for this run\n",
                  g_options_path.c_str());
  // Reading comes before migrating, because the migration compares with the values in memory and
  // then replaces them.
  read_options();
  migrate_options();
  const HostOptions& o = g_host_options;
  rt_log_printf("options: Fullscreen=%d Filter=%d Sharpen=%d FXAA=%d Aspect=%d VSync=%d\n",
                o.fullscreen, o.filter, o.sharpen, o.fxaa, o.aspect, o.vsync);
}

// Leaves out VSync, whose key stays as the file has it, and Fullscreen, which rt_save_fullscreen
// writes by itself.
void rt_save_options() {
  const HostOptions& o = g_host_options;
  rt_ini_set_int("video", "Filter", o.filter);
  rt_ini_set_int("video", "Sharpen", o.sharpen);
  rt_ini_set_int("video", "FXAA", o.fxaa);
  rt_ini_set_int("video", "Aspect", o.aspect);
  rt_ini_set_int("video", "RenderScale", o.render_scale);
  rt_ini_set_int("video", "ShowFPS", o.show_fps);
  rt_ini_set_int("video", "FrameLimit", o.frame_limit);
  rt_ini_set_int("video", "Widescreen", o.widescreen);
  rt_ini_set_int("video", "HDText", o.hd_text);
  rt_ini_set_int("input", "MouseSensitivity", o.mouse_sensitivity);
  rt_ini_set_int("input", "InvertMouseY", o.invert_mouse_y != 0 ? 1 : 0);
}

void rt_save_fullscreen() { rt_ini_set_int("video", "Fullscreen", g_host_options.fullscreen); }

int rt_ini_get_int(const char* section, const char* key, int fallback, int minimum, int maximum) {
  // std::clamp requires minimum <= maximum. The fallback is clamped too, so it should lie within
  // the bounds.
  return std::clamp(ini_get_int(g_options_path, section, key, fallback), minimum, maximum);
}

void rt_ini_set_int(const char* section, const char* key, int value) {
  if (g_options_path.empty()) return;
  if (!ini_set_string(g_options_path, section, key, std::to_string(value)))
    rt_log_printf("options: %s cannot be written; [%s] %s=%d holds for this run only\n",
                  g_options_path.c_str(), section, key, value);
}

int rt_space_pacing_ticks() {
  if (g_space_pacing_ticks < 0) {
    const std::optional<std::string> forced = env_value("MX_PACE_TICKS");
    // The environment value wins over SpaceFps and is already in ticks, not a rate. Text that is
    // not a number becomes 0, which means no pacing.
    const int ticks = forced ? std::atoi(forced->c_str())
                             : pacing_ticks_for_rate(rt_ini_get_int("game", "SpaceFps", 18, 0, 72));
    // The lower bound also keeps a negative value from looking like the -1 that stands for "not
    // worked out yet".
    g_space_pacing_ticks = std::clamp(ticks, 0, kMaxPacingTicks);
  }
  return g_space_pacing_ticks;
}

int rt_space_fps() {
  const int ticks = rt_space_pacing_ticks();
  // Zero ticks must be tested before the division. The answer is the rate that the ticks really
  // give: a SpaceFps of 20 becomes 4 ticks and is reported as 18.
  return ticks == 0 ? 0 : 72 / ticks;
}

void rt_set_space_fps(int rate) {
  rt_ini_set_int("game", "SpaceFps", rate);
  // Replaces the cached ticks at once, also when they came from the environment, and so holds
  // until the next load or set.
  g_space_pacing_ticks = pacing_ticks_for_rate(rate);
}
