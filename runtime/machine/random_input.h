// Random input for a session that plays the game blind (MX_RANDOM): a
// seeded stream of clicks, drags, pointer moves and keys. A seed gives the
// same steps every time, each a number of the event pump's plays after the
// one before, so that the input follows the game's own passes rather than
// the host's clock. Half the points lie on the spots the caller names (the
// places where the game's controls are), the rest anywhere in the picture.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

struct PicturePoint {
  int x, y;
  bool operator==(const PicturePoint&) const = default;
};

// The most plays of the event pump from one step to the next.
inline constexpr int kLongestRandomWait = 30;

// The seed and the spots, read from "<seed>[;<x>,<y>]...".
struct RandomInputSettings {
  std::uint64_t seed = 0;
  std::vector<PicturePoint> spots;
};

// None when the text is not in that form.
std::optional<RandomInputSettings> read_random_input_settings(const std::string& text);

enum class RandomInputAction { press, release, motion, key_down, key_up };

struct RandomInputStep {
  int wait;  // plays of the event pump after the step before, 1 to kLongestRandomWait
  RandomInputAction action;
  int x = 0, y = 0;            // press: the point; motion: the pointer's move
  std::uint32_t buttons = 0;   // press and release
  std::uint8_t make_code = 0;  // key_down and key_up: the key's set-1 make code
  bool operator==(const RandomInputStep&) const = default;
};

class RandomInput {
 public:
  explicit RandomInput(const RandomInputSettings& settings);

  // The next step; a press's point lies in a picture `width` x `height`
  // pixels large (one pixel at least) as it is when the press is drawn.
  RandomInputStep next(int width, int height);

 private:
  // Draws the next action's steps: a click, a drag, a move or a key.
  void draw_action(int width, int height);
  void draw_click(PicturePoint point);
  void draw_drag(PicturePoint point);
  void draw_move();
  void draw_key();
  PicturePoint draw_point(int width, int height);
  std::uint32_t draw_buttons(int right_percent, int both_percent);
  // A whole number from `low` to `high`, both included.
  int draw(int low, int high);

  std::mt19937_64 engine_;
  std::vector<PicturePoint> spots_;
  std::deque<RandomInputStep> drawn_;
};
