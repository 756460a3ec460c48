/*
 * Makes a damaged copy by applying one to three random changes in turn, each to the result of the
 * one before.
 */
#include "tests/game/support/resource_mutations.h"

Bytes ResourceMutator::mutant(const Bytes& original) {
  Bytes bytes = original;
  const int changes = 1 + static_cast<int>(random_() % 3);
  // A cut at 0 leaves nothing to change, so the loop ends early.
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    const std::size_t at = random_() % bytes.size();
    // Values 2 and 3 both fall to the default, so half the draws are byte changes. A word drawn
    // for the last byte changes nothing.
    switch (random_() % 4) {
      case 0:
        bytes.resize(at);
        break;
      case 1:
        if (at + 1 < bytes.size()) {
          const std::uint16_t word = words_[random_() % words_.size()];
          bytes[at] = static_cast<std::uint8_t>(word);
          bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        break;
      default:
        bytes[at] = static_cast<std::uint8_t>(random_());
        break;
    }
  }
  return bytes;
}
