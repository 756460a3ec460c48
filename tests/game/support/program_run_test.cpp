/*
 * Runs the whole program start-up against a generated executable and gathers what it reports.
 * `SetUp` builds the game folder, points `g_game_root` at it and replaces the error box and the
 * static initialisers, so `run_program` can go through the real runner without showing a window.
 */
#include "tests/game/support/program_run_test.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"
#include "tests/support/le_image_builder.h"

namespace {

constexpr GameFn kStaticInitialisers[] = {GameFn::init_screen_root, GameFn::beam_effect_static_init,
                                          GameFn::world_static_init, GameFn::map_view_origin_init,
                                          GameFn::travel_record_startup};

std::vector<std::string> g_boxes;

// Returns 0, as SDL's message box call does on success, so the caller takes the box as shown.
int record_box(std::uint32_t, const char*, const char* message, SDL_Window*) {
  g_boxes.emplace_back(message);
  return 0;
}

}  // namespace

void ProgramRunTest::SetUp() {
  GuestMachineTest::SetUp();
  // The folder has to exist before the image is written into it.
  std::filesystem::create_directories(root_ / "hd");
  build_le_image(minimal_game_executable()).write(root_ / "hd/MERIX.OVL");
  g_game_root = root_.path().string();
  g_boxes.clear();
  set_error_box_function(&record_box);
  for (const GameFn initialiser : kStaticInitialisers) recorder_.fake(initialiser, 0);
}

void ProgramRunTest::TearDown() {
  // The hook is global, so it is removed here to keep later tests from recording into `g_boxes`.
  set_error_box_function(nullptr);
  GuestMachineTest::TearDown();
}

int ProgramRunTest::run_program(std::string& told) {
  ::testing::internal::CaptureStderr();
  const int status = rt_run_program("MERIX", "");
  told = ::testing::internal::GetCapturedStderr();
  return status;
}

const std::vector<std::string>& ProgramRunTest::boxes() { return g_boxes; }

bool ProgramRunTest::is_static_initialiser(GameFn function) {
  return std::find(std::begin(kStaticInitialisers), std::end(kStaticInitialisers), function) !=
         std::end(kStaticInitialisers);
}
