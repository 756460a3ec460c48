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

  GameCallRecorder recorder_;
  std::vector<std::string> messages_;
};
