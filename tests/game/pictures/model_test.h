// The model library over the picture library's fixture: model, texture
// table and model list files served as members, the 3D engine's routines
// recorded, and the load report's messages captured as it prints them, the
// machine's shutdown routines and `exit` recorded (`exit` leaves the
// program).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_test.h"
#include "tests/game/support/game_call_recorder.h"

// A file that a loader refuses, served under the member name of its test
// (none when empty) while allocations of `failing_size` bytes fail (0:
// none), and the lines of the load report that ends the game.
struct RefusedLoad {
  const char* name;
  Bytes file;
  std::uint32_t failing_size;
  std::vector<std::string> lines;
};

class ModelTest : public PictureTest {
 protected:
  void SetUp() override;

  std::uint32_t load_model(std::string_view name) {
    return game_call<GameFn::model_load>(guest_text(name));
  }
  void load_textured(std::uint32_t model, std::string_view name) {
    game_call<GameFn::model_load_textured>(model, guest_text(name));
  }
  static void release_model(std::uint32_t model) { game_call<GameFn::model_release>(model); }

  // Runs `load`, which must end the program through the load report with
  // exit code 1 and the stream closed: the report's lines before its
  // closing text.
  std::vector<std::string> report_of(const std::function<void()>& load);
  // For each case, from an empty heap: `load` ends in the case's report,
  // and then `check` holds.
  void expect_refused(const std::string& member, const std::vector<RefusedLoad>& cases,
                      const std::function<void()>& load, const std::function<void()>& check);

  GameCallRecorder recorder_;
  std::vector<std::string> messages_;
};
