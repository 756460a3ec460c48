#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/settings_test.h"

namespace {

using SettingsWriting = SettingsTest;

// The library's stream routines as a full disk or a failing device leaves
// them: fputs fails, and so does the nth fprintf.
int g_fprintf_calls = 0;
int g_failing_fprintf = 0;
std::int32_t failing_fputs(std::uint32_t, std::uint32_t) { return -1; }
std::int32_t counting_fprintf(std::uint32_t, std::uint32_t) {
  return ++g_fprintf_calls == g_failing_fprintf ? -1 : 1;
}

}  // namespace

TEST_F(SettingsWriting, EveryKeyGetsALineFromItsVariableThroughTheImagesTexts) {
  set_default_values();
  wr32(kAudio, 9);     // in no choice
  wr8(kSound, 0);
  wr8(kMusic, 1);
  wr8(kVoices, 200);
  wr32(kAdvice, 0xABCDEF);
  poke_text(kPath, "");
  write_settings();
  EXPECT_EQ(settings_text(),
            "; Test settings\r\n"
            "Audio=9\r\n"
            "Port=0x220\r\n"
            "IRQ=0x5\r\n"
            "DMA=0x1\r\n"
            "Video=HI8\r\n"
            "Sound=OFF\r\n"
            "Music=ON\r\n"
            "Voices=-56\r\n"
            "Movies=ON\r\n"
            "Advice=0xabcdef\r\n"
            "VolMusic=0x7fff\r\n"
            "VolSound=0x7fff\r\n"
            "Dialogs=ON\r\n"
            "Scale=ON\r\n"
            "DPixel=OFF\r\n"
            "Path=\\\r\n"
            "CD=D:\\\r\n"
            "UniVESA=OFF\r\n");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(SettingsWriting, InRangeValuesReadBackEqual) {
  set_default_values();
  wr32(kAudio, kAudioWave);
  wr32(kPort, 0x7FFFFFFF);
  wr32(kIrq, 0);
  wr32(kVideo, kVideoHi16);
  wr8(kSound, 0);
  wr8(kScale, 0);
  wr8(kUniVesa, 1);
  wr32(kVolSound, 0x1234);
  poke_text(kPath, "C:\\GAMES\\MX\\");
  poke_text(kCd, "E:");
  const std::vector<std::string> written = variable_values();
  write_settings();
  clear_variables();
  read_settings();
  EXPECT_EQ(variable_values(), written);
}

TEST_F(SettingsWriting, KeyOfAnUnknownKindGetsNoLineAndSetsNothing) {
  set_default_values();
  wr8(kSettingsKeyTable + kDPixelEntry * kSettingsKeyBytes + kSettingsKeyKind, 4);
  write_settings();
  EXPECT_EQ(settings_text().find("DPixel"), std::string::npos);
  EXPECT_NE(settings_text().find("\r\nScale=ON\r\nPath=C:\\\r\n"), std::string::npos);

  put_settings("DPixel=ON\r\n");
  read_settings();
  EXPECT_EQ(rd8(kDPixel), 0);
}

TEST_F(SettingsWriting, FailureEndsTheGameWithItsDebugLines) {
  const auto fail_fprintf = [](int call) {
    return [call](GameFunctionFakes& fakes) {
      g_fprintf_calls = 0;
      g_failing_fprintf = call;
      fakes.install(GameFn::fprintf, &game_function<&counting_fprintf>);
    };
  };
  struct Case {
    const char* what;
    std::function<void(GameFunctionFakes&)> break_it;
    Prints prints;
    std::uint32_t message;
  };
  const Case cases[] = {
      {"create", [this](GameFunctionFakes&) { make_folder("hd/MERIX.INI"); },
       {{0x4F0582, 0x4F056B}, {0x4F0599, 0x4F0586, 297}}, 0x4F05BD},
      {"header",
       [](GameFunctionFakes& fakes) {
         fakes.install(GameFn::fputs, &game_function<&failing_fputs>);
       },
       {{0x4F0612, 0x4F0604}, {0x4F0629, 0x4F0616, 301}}, 0x4F064D},
      {"key", fail_fprintf(1), {{0x4F0677, 0x4F065F}, {0x4F068E, 0x4F067B, 309}}, 0x4F06B2},
      {"value", fail_fprintf(2), {{0x4F06FE, 0x4F06E6}, {0x4F0715, 0x4F0702, 355}}, 0x4F0739},
  };
  set_default_values();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(host("hd/MERIX.INI"));
    g_service_fakes = {};
    GameFunctionFakes failures;
    c.break_it(failures);
    EXPECT_THROW(write_settings(), GuestProgramExit);
    EXPECT_EQ(g_service_fakes.prints, c.prints);
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, c.message, 0xFFFFFFFF}}));
  }
}
