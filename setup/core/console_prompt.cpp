/*
 * Implements the two ways of prompting without a window: one answers Yes by itself, the other
 * reads a line from a stream. Both write messages through print_line.
 */
#include "setup/core/console_prompt.h"

#include <array>
#include <string>

namespace {

void print_line(std::FILE* stream, std::string_view caption, std::string_view text) {
  // The views need not end in a NUL, so their lengths are passed as precisions, which printf takes
  // as int.
  std::fprintf(stream, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stream);
}

}  // namespace

bool QuietPrompt::ask(std::string_view /*caption*/, std::string_view /*question*/) { return true; }

void QuietPrompt::tell(MessageKind kind, std::string_view caption, std::string_view message) {
  if (kind == MessageKind::warning) print_line(stderr, caption, message);
}

bool TerminalPrompt::ask(std::string_view caption, std::string_view question) {
  if (!interactive_) {
    print_line(err_, caption,
               std::string(question) +
                   " No terminal answers here: run setup in a terminal, or add "
                   "--quiet to answer Yes.");
    return false;
  }
  // No line break follows the question, so it has to be flushed before the read waits.
  std::fprintf(err_, "%.*s: %.*s [y/N] ", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(question.size()), question.data());
  std::fflush(err_);
  std::array<char, 64> answer{};
  // End of input or a read error counts as No, as does an empty line.
  if (std::fgets(answer.data(), answer.size(), in_) == nullptr) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

void TerminalPrompt::tell(MessageKind kind, std::string_view caption, std::string_view message) {
  print_line(kind == MessageKind::warning ? err_ : out_, caption, message);
}
