/*
 * Produces an endless stream of random mouse and keyboard steps from a seed. The caller takes one
 * step at a time from the drawn_ queue; when it runs empty, a whole action is drawn into it, so a
 * press or key down is followed by its own release before another action starts. All chance comes
 * from one engine through draw, so the same seed, spots and picture sizes repeat the stream, and
 * adding or reordering a draw changes everything after it. A settings text holds the seed and then
 * optional spots, as in "7;10,20;30,40".
 */
#include "runtime/machine/random_input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "runtime/machine/host_pointer.h"

namespace {

// The keys, in groups of equal chance: Esc, Enter, the function keys, the
// arrows, the digits, the letters, and the other keys that move or edit.
constexpr std::uint8_t kEscape[] = {0x01};
constexpr std::uint8_t kEnter[] = {0x1C};
constexpr std::uint8_t kFunctionKeys[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                          0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
constexpr std::uint8_t kArrows[] = {0x48, 0x4B, 0x4D, 0x50};
constexpr std::uint8_t kDigits[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
constexpr std::uint8_t kLetters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                     0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                     0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
constexpr std::uint8_t kOtherKeys[] = {0x0E, 0x0F, 0x39, 0x47, 0x49, 0x4F, 0x51, 0x53};
// A group is drawn first and then a key in it, so Esc alone comes as often as all 26 letters
// together, 1 time in 7.
constexpr std::array<std::span<const std::uint8_t>, 7> kKeyGroups{
    kEscape, kEnter, kFunctionKeys, kArrows, kDigits, kLetters, kOtherKeys};

// The shares of the actions, in percent: clicks, drags and keys; the rest
// moves the pointer.
constexpr int kClickPercent = 40;
constexpr int kDragPercent = 20;
constexpr int kKeyPercent = 25;

// The plays before an action, and the longest a button or key is held.
constexpr int kLeastPause = 4;
constexpr int kLongestPause = kLongestRandomWait;
constexpr int kLongestClickHold = 15;
constexpr int kLongestKeyHold = 6;
// A drag's motions: how many, how far each goes and how many plays apart.
constexpr int kFewestDragMotions = 2;
constexpr int kMostDragMotions = 8;
constexpr int kLongestDragMotion = 80;
constexpr int kLongestDragStep = 4;
constexpr int kLongestMove = 160;
// How far a point on a spot may lie from it.
constexpr int kSpotJitter = 3;

bool read_point(const std::string& text, PicturePoint& point) {
  int end = 0;
  // %n stores the characters read and does not count in the result of 2. Comparing it with the
  // size refuses text left over: "12,34x" stops at 5 of 6.
  return std::sscanf(text.c_str(), "%d,%d%n", &point.x, &point.y, &end) == 2 &&
         static_cast<std::size_t>(end) == text.size() && point.x >= 0 && point.y >= 0;
}

}  // namespace

std::optional<RandomInputSettings> read_random_input_settings(const std::string& text) {
  RandomInputSettings settings;
  std::size_t field_end = text.find(';');
  const std::string seed = text.substr(0, field_end);
  unsigned long long value = 0;
  int end = 0;
  // A minus sign is refused by hand because %llu accepts it and wraps the number round.
  if (seed.empty() || seed[0] == '-' ||
      std::sscanf(seed.c_str(), "%llu%n", &value, &end) != 1 ||
      static_cast<std::size_t>(end) != seed.size())
    return std::nullopt;
  settings.seed = value;
  // A semicolon at the end opens one more field, an empty one, which read_point refuses; one bad
  // spot refuses the whole text.
  while (field_end != std::string::npos) {
    const std::size_t start = field_end + 1;
    field_end = text.find(';', start);
    PicturePoint spot{};
    if (!read_point(text.substr(start, field_end == std::string::npos ? field_end
                                                                      : field_end - start),
                    spot))
      return std::nullopt;
    settings.spots.push_back(spot);
  }
  return settings;
}

RandomInput::RandomInput(const RandomInputSettings& settings)
    : engine_(settings.seed), spots_(settings.spots) {}

RandomInputStep RandomInput::next(int width, int height) {
  // A size below 1 would make draw divide by zero for an empty range. The size matters only when
  // an action is drawn; steps already queued keep their points.
  if (drawn_.empty()) draw_action(std::max(width, 1), std::max(height, 1));
  const RandomInputStep step = drawn_.front();
  drawn_.pop_front();
  return step;
}

void RandomInput::draw_action(int width, int height) {
  // 0 to 39 is a click, 40 to 59 a drag, 60 to 84 a key and 85 to 99 a move.
  const int action = draw(0, 99);
  if (action < kClickPercent) return draw_click(draw_point(width, height));
  if (action < kClickPercent + kDragPercent) return draw_drag(draw_point(width, height));
  if (action < kClickPercent + kDragPercent + kKeyPercent) return draw_key();
  draw_move();
}

void RandomInput::draw_click(PicturePoint point) {
  // Drawn once for both steps, so that the release lets go of exactly the buttons pressed. The
  // shares are 20% right, 5% both and 75% left.
  const std::uint32_t buttons = draw_buttons(20, 5);
  drawn_.push_back({.wait = draw(kLeastPause, kLongestPause), .action = RandomInputAction::press,
                    .x = point.x, .y = point.y, .buttons = buttons});
  drawn_.push_back({.wait = draw(1, kLongestClickHold), .action = RandomInputAction::release,
                    .buttons = buttons});
}

void RandomInput::draw_drag(PicturePoint point) {
  const std::uint32_t buttons = draw_buttons(15, 0);
  drawn_.push_back({.wait = draw(kLeastPause, kLongestPause), .action = RandomInputAction::press,
                    .x = point.x, .y = point.y, .buttons = buttons});
  // The count is drawn once, before the loop. The press holds a point in the picture, but these
  // are signed distances: 8 motions of 80 can add up to 640 on an axis, and nothing here keeps the
  // pointer inside.
  for (int motions = draw(kFewestDragMotions, kMostDragMotions); motions > 0; --motions)
    drawn_.push_back({.wait = draw(1, kLongestDragStep), .action = RandomInputAction::motion,
                      .x = draw(-kLongestDragMotion, kLongestDragMotion),
                      .y = draw(-kLongestDragMotion, kLongestDragMotion)});
  drawn_.push_back({.wait = draw(1, kLongestDragStep), .action = RandomInputAction::release,
                    .buttons = buttons});
}

void RandomInput::draw_move() {
  // Signed distances like a drag's, but up to 160 and without a button.
  drawn_.push_back({.wait = draw(kLeastPause, kLongestPause), .action = RandomInputAction::motion,
                    .x = draw(-kLongestMove, kLongestMove),
                    .y = draw(-kLongestMove, kLongestMove)});
}

void RandomInput::draw_key() {
  const std::span<const std::uint8_t> group =
      kKeyGroups[static_cast<std::size_t>(draw(0, static_cast<int>(kKeyGroups.size()) - 1))];
  const std::uint8_t make_code =
      group[static_cast<std::size_t>(draw(0, static_cast<int>(group.size()) - 1))];
  drawn_.push_back({.wait = draw(kLeastPause, kLongestPause), .action = RandomInputAction::key_down,
                    .make_code = make_code});
  // The same make code goes into both steps, so the key that went down is the one that comes up.
  drawn_.push_back({.wait = draw(1, kLongestKeyHold), .action = RandomInputAction::key_up,
                    .make_code = make_code});
}

PicturePoint RandomInput::draw_point(int width, int height) {
  // With spots, half the points still fall anywhere in the picture. Without spots the coin is not
  // drawn at all, so adding the first spot shifts the rest of the stream.
  if (spots_.empty() || draw(0, 1) == 0) return {draw(0, width - 1), draw(0, height - 1)};
  const PicturePoint& spot =
      spots_[static_cast<std::size_t>(draw(0, static_cast<int>(spots_.size()) - 1))];
  // Clamped after the jitter: x 2 with -3 gives 0, and a spot at x 700 in a picture 640 wide lands
  // on 639.
  return {std::clamp(spot.x + draw(-kSpotJitter, kSpotJitter), 0, width - 1),
          std::clamp(spot.y + draw(-kSpotJitter, kSpotJitter), 0, height - 1)};
}

std::uint32_t RandomInput::draw_buttons(int right_percent, int both_percent) {
  // For 20 and 5, rolls 0 to 19 give right, 20 to 24 both and 25 to 99 left. The two shares must
  // not exceed 100 together.
  const int roll = draw(0, 99);
  if (roll < right_percent) return kRightButton;
  if (roll < right_percent + both_percent) return kLeftButton | kRightButton;
  return kLeftButton;
}

int RandomInput::draw(int low, int high) {
  // Both ends are included, and low must not exceed high. For -3 to 3 there are 7 values: an
  // engine value of 17 leaves 3 and gives 0. A plain remainder does not depend on the standard
  // library, unlike std::uniform_int_distribution, whose results may differ between libraries.
  return low + static_cast<int>(engine_() % static_cast<std::uint64_t>(high - low + 1));
}
