/*
 * Checks how option values pass between the ini file, g_host_options and the log. Most tests write
 * a file's text through load, then compare the loaded values, the text left on disc and the number
 * of matching log lines. The others cover saving, the order of the disc steps, a folder that
 * cannot be written, and the space frame rate derived from SpaceFps or MX_PACE_TICKS. Log counts
 * add up within a test, so a later count includes the lines of its earlier loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/host/host_options.h"
#include "runtime/platform/ini_file.h"
#include "tests/host/options_test.h"
#include "tests/support/noted_disc_steps.h"

namespace {

// The last line gets its line break too, so the text matches a file only if that file ends in one.
std::string crlf_lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Only a comma starts a new line of the file; neighbouring literals without one join into a single
// long line. The text is compared byte for byte, so a changed word in the written default file
// must be changed here as well.
const std::string kDefaultFile = crlf_lines({
    "; Velmora - PC options",
    "",
    "[video]",
    "; 1 = start in fullscreen, 0 = in a window (Alt+Enter switches and is remembered)",
    "Fullscreen=1",
    "; How the game's own picture is brought up to your screen:",
    "; Filter: 4 xBR (smooth edges, sharp), 0 nearest (blocky), 1 bilinear (soft), 2 bicubic "
    "(smooth), 3 sharp bilinear",
    "Filter=4",
    "; Sharpen: contrast-adaptive sharpening after upscaling, 0 off, 1 low, 2 medium, 3 high",
    "Sharpen=1",
    "; FXAA: smooth jagged edges of the game's picture before upscaling, 0/1",
    "FXAA=0",
    "; Aspect: 0 4:3 like the original monitors, 1 stretch to the screen, 2 whole multiples "
    "(square pixels)",
    "Aspect=0",
    "; RenderScale: the game's live 3D is rendered at this multiple of its own resolution (1 = "
    "original, up to 4; 5 and 6 draw as 4)",
    "RenderScale=4",
    "; Widescreen: 0 off, 1 zoom to the picture (removes black bars, never cuts or stretches),",
    ";             2 fill the screen (cuts some of the top and bottom, follows the action)",
    "Widescreen=1",
    "ShowFPS=0",
    "SettingsVersion=2",
    "",
    "[game]",
    "; FullMovies: 1 = movies fill the window, 0 = the original small picture in the middle",
    "FullMovies=1",
    "; MovieColors: 16 = movies in 16-bit colour (no banding), 8 = the original 256 colours",
    "MovieColors=16",
    "; SpaceFps: frame rate of space and combat. The enemy AI steering rocks a ship back and forth "
    "a fixed",
    ";           number of frames, so more fps = faster rocking. 14 or 18 = slow, as in 1995 (18 "
    "default),",
    ";           24 / 36 / 72 = smoother pictures but the rocking turns into shaking, 0 = no "
    "limit",
    "SpaceFps=18",
});

// The fields are compared one by one, so a new option has to be added here, or a wrong default for
// it goes unnoticed. The tests call this inside EXPECT_TRUE, since argument-dependent lookup from
// GoogleTest's templates does not reach an operator in an unnamed namespace.
bool operator==(const HostOptions& a, const HostOptions& b) {
  return a.fullscreen == b.fullscreen && a.filter == b.filter && a.sharpen == b.sharpen &&
         a.fxaa == b.fxaa && a.aspect == b.aspect && a.vsync == b.vsync &&
         a.render_scale == b.render_scale && a.show_fps == b.show_fps &&
         a.frame_limit == b.frame_limit && a.widescreen == b.widescreen && a.hd_text == b.hd_text &&
         a.mouse_sensitivity == b.mouse_sensitivity && a.invert_mouse_y == b.invert_mouse_y;
}

using HostOptionsTest = OptionsTest;

TEST_F(HostOptionsTest, AMissingFileIsWrittenWithTheDefaultTextAndASecondStartChangesNothing) {
  load();
  EXPECT_EQ(read_options(), kDefaultFile);
  EXPECT_TRUE(g_host_options == HostOptions{});
  EXPECT_EQ(log_count("options: Fullscreen=1 Filter=4 Sharpen=1 FXAA=0 Aspect=0 VSync=1\n"), 1u);

  // Changed in memory only: the second load has to bring back the file's 4 and leave the file's
  // text as it is.
  g_host_options.filter = 0;
  load();
  EXPECT_EQ(read_options(), kDefaultFile);
  EXPECT_TRUE(g_host_options == HostOptions{});
}

// A file written by hand without its version counts as one from before too:
// the log names every value that the migration changed.
TEST_F(HostOptionsTest, FilesFromBeforeVersionTwoGetTheNewFilterSettingsAndTheLogSaysWhich) {
  // The common start of the log line, up to its colon. Counted with an ending it finds one
  // outcome, and counted alone it finds every migration logged in this test.
  const std::string migrated =
      "options: " + options_path() +
      " is from before SettingsVersion=2; the filter settings of that version replace its own:";
  // Filter already has the new value and FXAA is not in the file, so Sharpen is the one change
  // named.
  load("[video]\r\nFilter=4\r\nSharpen=0\r\n");
  EXPECT_EQ(log_count(migrated + " Sharpen 0 -> 1\n"), 1u);
  // Without a Sharpen line the value is already the default 1, so the migration runs but has
  // nothing to name.
  load("[video]\r\nFilter=4\r\n");
  EXPECT_EQ(log_count(migrated + " none of its values changed\n"), 1u);

  const std::string old_settings = "[video]\r\nFilter=1\r\nSharpen=3\r\nFXAA=1\r\n";
  // No version, 1 and -4 all count as below 2 and must give the same result.
  for (const char* version : {"", "SettingsVersion=1\r\n", "SettingsVersion=-4\r\n"}) {
    load((old_settings + version).c_str());
    EXPECT_EQ(g_host_options.filter, 4) << version;
    EXPECT_EQ(g_host_options.sharpen, 1) << version;
    EXPECT_EQ(g_host_options.fxaa, 0) << version;
    // The keys keep their order and the version is stored last, so the next start does not migrate
    // again; options that the file lacked are not added.
    EXPECT_EQ(read_options(), "[video]\r\nFilter=4\r\nSharpen=1\r\nFXAA=0\r\nSettingsVersion=2\r\n")
        << version;
  }
  EXPECT_EQ(log_count(migrated + " Filter 1 -> 4, Sharpen 3 -> 1, FXAA 1 -> 0\n"), 3u);

  const std::string current = old_settings + "SettingsVersion=2\r\n";
  load(current.c_str());
  EXPECT_EQ(g_host_options.filter, 1);
  EXPECT_EQ(g_host_options.sharpen, 3);
  EXPECT_EQ(g_host_options.fxaa, 1);
  EXPECT_EQ(read_options(), current);
  // The five are one from each of the first two loads and three from the loop.
  EXPECT_EQ(log_count(migrated), 5u) << "no line for a file of version 2";
}

// The pointer to member lets one table check different options: each row names the field that its
// lines should set.
struct ClampCase {
  const char* lines;
  int HostOptions::*field;
  int expected;
};

TEST_F(HostOptionsTest, ValuesOutsideTheirRangeAreClampedAndOthersReadAsWritten) {
  const ClampCase cases[] = {
      {"RenderScale=9\r\n", &HostOptions::render_scale, 6},
      {"RenderScale=0\r\n", &HostOptions::render_scale, 1},
      {"Fullscreen=0\r\n", &HostOptions::fullscreen, 0},
      {"Filter=-1\r\n", &HostOptions::filter, 0},
      {"Sharpen=7\r\n", &HostOptions::sharpen, 3},
      {"Aspect=2\r\n", &HostOptions::aspect, 2},
      {"VSync=0\r\n", &HostOptions::vsync, 0},
      {"FrameLimit=250\r\n", &HostOptions::frame_limit, 200},
      {"Widescreen=3\r\n", &HostOptions::widescreen, 2},
      {"HDText=0\r\n", &HostOptions::hd_text, 0},
      {"ShowFPS=1\r\n", &HostOptions::show_fps, 1},
      {"[input]\r\nMouseSensitivity=5\r\n", &HostOptions::mouse_sensitivity, 10},
      {"[input]\r\nMouseSensitivity=900\r\n", &HostOptions::mouse_sensitivity, 800},
      {"[input]\r\nInvertMouseY=1\r\n", &HostOptions::invert_mouse_y, 1},
  };
  for (const ClampCase& c : cases) {
    // Version 2 keeps the migration away, which would otherwise turn Filter=-1 into 4 and
    // Sharpen=7 into 1 and hide the clamping. Rows for the mouse open their own [input] section
    // after it.
    load((std::string("[video]\r\nSettingsVersion=2\r\n") + c.lines).c_str());
    EXPECT_EQ(g_host_options.*c.field, c.expected) << c.lines;
  }
}

TEST_F(HostOptionsTest, SavingWritesTheMenuKeysButNotFullscreenVSyncOrTheVersion) {
  load();
  // The values are given by position, in the order in which operator== above lists the fields up
  // to vsync and beyond: fullscreen is the first 0, vsync the sixth value, and the 5 at the end is
  // invert_mouse_y.
  g_host_options = {0, 2, 3, 1, 1, 0, 2, 1, 60, 2, 0, 300, 5};
  rt_save_options();
  const std::string path = options_path();
  // Fullscreen stays at the default file's 1 although memory holds 0. VSync's -1 is the fallback
  // of the read below and means that the key is absent, while FrameLimit and HDText were absent
  // before and have been added.
  const std::pair<const char*, int> video[] = {
      {"Fullscreen", 1}, {"Filter", 2},      {"Sharpen", 3}, {"FXAA", 1},
      {"Aspect", 1},     {"RenderScale", 2}, {"ShowFPS", 1}, {"FrameLimit", 60},
      {"Widescreen", 2}, {"HDText", 0},      {"VSync", -1},  {"SettingsVersion", 2}};
  for (const auto& [key, value] : video)
    EXPECT_EQ(ini_get_int(path, "video", key, -1), value) << key;
  EXPECT_EQ(ini_get_int(path, "input", "MouseSensitivity", -1), 300);
  // The 5 in memory is stored as 1.
  EXPECT_EQ(ini_get_int(path, "input", "InvertMouseY", -1), 1);

  // Fullscreen has a save of its own, and only now does the 0 reach the file.
  rt_save_fullscreen();
  EXPECT_EQ(ini_get_int(path, "video", "Fullscreen", -1), 0);
}

// A write's new file reaches the disc before it takes the file's place, and
// the folder's entry after it, so that a power cut leaves the earlier file or
// the new one; a new file that cannot reach the disc leaves the earlier one.
TEST_F(HostOptionsTest, EveryWriteReachesTheDiscBeforeItTakesTheFilesPlace) {
  const NotedDiscSteps noted;
  const std::vector<std::string>& steps = NotedDiscSteps::steps();
  const std::string folder = folder_.path().string();
  // The first start's default file, then a setting changed.
  const std::function<void()> writes[] = {[this] { load(); }, [] { rt_save_fullscreen(); }};
  for (const std::function<void()>& write : writes) {
    // The list is shared by both writes, so it is emptied first; otherwise the second would show
    // six steps.
    NotedDiscSteps::steps().clear();
    write();
    ASSERT_EQ(steps.size(), 3u);
    // The temporary file's name is taken from the first step, as the test does not fix it. It must
    // lie in the options folder, because a rename replaces a file in one step only within one file
    // system.
    const std::string temporary = steps[0].substr(std::string("flush ").size());
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), folder_.path());
    EXPECT_EQ(steps, (std::vector<std::string>{"flush " + temporary,
                                               "rename " + temporary + " " + options_path(),
                                               "flush folder " + folder}));
  }
  const std::string written = read_options();
  // From here a file flush fails. Fullscreen changes from 1 to 0 so that a replaced file would
  // differ from the text kept in written.
  NotedDiscSteps::refuse_file_flushes() = true;
  g_host_options.fullscreen = 0;
  rt_save_fullscreen();
  EXPECT_EQ(read_options(), written);
  EXPECT_EQ(log_count("options: " + options_path() +
                      " cannot be written; [video] Fullscreen=0 holds for this run only\n"),
            1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no new file is left beside it";
}

TEST_F(HostOptionsTest, AFolderThatCannotHoldTheFileLeavesTheDefaultsAndTheLogSaysSo) {
  // A value other than the default shows that a failed load still resets the options.
  g_host_options.filter = 0;
  // Two levels of folders are missing, and loading does not create them.
  const std::string path = (folder_ / "missing/folder/merix_pc.ini").string();
  rt_load_options((folder_ / "missing/folder").string());
  EXPECT_TRUE(g_host_options == HostOptions{});
  EXPECT_EQ(log_count("options: Fullscreen=1 Filter=4"), 1u);
  EXPECT_EQ(log_count("options: " + path + " cannot be written; the defaults hold for this run\n"),
            1u);
  rt_ini_set_int("game", "SpaceFps", 36);
  EXPECT_EQ(log_count("options: " + path +
                      " cannot be written; [game] SpaceFps=36 holds for this run only\n"),
            1u);
  // With no file to read, the getter gives its fallback 18, not the 36 refused above. The fallback
  // is held to the range as well: 100 becomes 72.
  EXPECT_EQ(rt_ini_get_int("game", "SpaceFps", 18, 0, 72), 18);
  EXPECT_EQ(rt_ini_get_int("game", "SpaceFps", 100, 0, 72), 72);
}

// In the expected values, rate is in frames per second and kept_ticks is how many ticks of 1/72
// second a frame lasts; 0 in both means no limit.
struct SpaceRateCase {
  const char* space_fps;     // the file's SpaceFps, or null for none
  const char* pacing_ticks;  // MX_PACE_TICKS, or null when unset
  int rate;
  int kept_ticks;
};

// The rate is turned into whole ticks from 1 to 6 and back: 14 gives 72 / 14 = 5 ticks and 72 / 5
// = 14, while 10 would need 7 ticks, is held to 6 and becomes 12. Zero or less means no limit, and
// MX_PACE_TICKS, when set, wins over the file.
TEST_F(HostOptionsTest, TheSpaceFrameRateIsSeventyTwoOverWholePacingTicks) {
  const SpaceRateCase cases[] = {
      {nullptr, nullptr, 18, 4}, {"14", nullptr, 14, 5}, {"18", nullptr, 18, 4},
      {"24", nullptr, 24, 3},    {"36", nullptr, 36, 2}, {"72", nullptr, 72, 1},
      {"0", nullptr, 0, 0},      {"10", nullptr, 12, 6}, {"100", nullptr, 72, 1},
      {"1", nullptr, 12, 6},     {"-5", nullptr, 0, 0},  {"18", "3", 24, 3},
      {"18", "0", 0, 0},         {"18", "9", 12, 6},     {"18", "-2", 0, 0},
  };
  for (const SpaceRateCase& c : cases) {
    // Unsetting matters as much as setting, since a value from an earlier row or from the shell
    // that started the tests would override SpaceFps.
    if (c.pacing_ticks != nullptr)
      set_env("MX_PACE_TICKS", c.pacing_ticks);
    else
      unsetenv("MX_PACE_TICKS");
    // A null SpaceFps loads an empty file, which must give the default 18. Each load also has to
    // drop the rate worked out for the row before.
    load(c.space_fps == nullptr ? "" : (std::string("[game]\r\nSpaceFps=") + c.space_fps).c_str());
    SCOPED_TRACE(std::string(c.space_fps ? c.space_fps : "-") + " " +
                 (c.pacing_ticks ? c.pacing_ticks : "-"));
    EXPECT_EQ(rt_space_fps(), c.rate);
    EXPECT_EQ(rt_space_pacing_ticks(), c.kept_ticks);
  }
}

TEST_F(HostOptionsTest, TheRateIsWorkedOutOnceAndThenChangedOnlyBySettingIt) {
  load("[game]\r\nSpaceFps=18\r\n");
  // This first call works the rate out, so the write to the file below comes too late to change
  // it.
  EXPECT_EQ(rt_space_fps(), 18);
  rt_ini_set_int("game", "SpaceFps", 72);
  EXPECT_EQ(rt_space_fps(), 18);

  rt_set_space_fps(36);
  EXPECT_EQ(rt_space_fps(), 36);
  EXPECT_EQ(rt_space_pacing_ticks(), 2);
  // Setting the rate also stores it: 36 has replaced the 72 written above, and the fallback 0
  // would show if the key were gone.
  EXPECT_EQ(rt_ini_get_int("game", "SpaceFps", 0, 0, 72), 36);
}

}  // namespace
