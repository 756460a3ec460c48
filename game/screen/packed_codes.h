// The code streams of compressed pictures (kinds 1 and 2): the bit reader,
// the decoders' code tables and action addresses, and what each action
// makes of its code: a run of pixels of one colour. Colours are held
// replicated into the four bytes of a word, as the word stores take them.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/machine/guest_memory.h"

// The code tables of the data image: for every index the guest address of
// the action that handles the code. Kind 1 takes accumulator bits 31..26 as
// the index, kind 2 bits 31..30.
inline constexpr std::uint32_t kPrefixMemoryCodes = 0x503F88;
inline constexpr std::uint32_t kPrefixFrameCodes = 0x504088;
inline constexpr std::uint32_t kTwoBitMemoryCodes = 0x504188;
inline constexpr std::uint32_t kTwoBitFrameCodes = 0x504198;

inline std::uint32_t prefix_code_entry(std::uint32_t table, std::uint32_t accumulator) {
  return rd32(table + ((accumulator >> 24) & 0xFC));
}
inline std::uint32_t two_bit_code_entry(std::uint32_t table, std::uint32_t accumulator) {
  return rd32(table + ((accumulator >> 28) & 0xC));
}

// The guest code addresses of one kind-1 decoder's actions.
struct PrefixActions {
  std::uint32_t delta_pixel, delta_run, high_pair, base_run, high_run, long_run, width_run;
};
inline constexpr PrefixActions kPrefixMemoryActions{0x4335BC, 0x433570, 0x433535, 0x43350E,
                                                    0x4334CA, 0x43348F, 0x433471};
inline constexpr PrefixActions kPrefixFrameActions{0x4339BA, 0x43397B, 0x43394A, 0x43392B,
                                                   0x4338F7, 0x4338C4, 0x4338AE};

struct TwoBitActions {
  std::uint32_t base_run, single_pixel, short_run, long_run;
};
inline constexpr TwoBitActions kTwoBitMemoryActions{0x4332B2, 0x4332D4, 0x4332E7, 0x433344};
inline constexpr TwoBitActions kTwoBitFrameActions{0x4336A1, 0x4336C2, 0x4336E9, 0x433718};

inline constexpr std::uint32_t replicated(std::uint32_t colour) {
  return (colour & 0xFF) * 0x01010101u;
}

// The stream from a picture's data on: a 32-bit accumulator whose unread bits
// stand at the top, most significant first, and the count of valid bits.
struct BitReader {
  std::uint32_t accumulator;
  std::int32_t count;
  std::uint32_t source;

  // Tops the accumulator up to 25 bits or more, a byte at a time.
  void refill() {
    while (count <= 24) {
      accumulator |= static_cast<std::uint32_t>(rd8(source++)) << ((24 - count) & 31);
      count += 8;
    }
  }
  void consume(std::int32_t bits) {
    accumulator <<= bits;
    count -= bits;
  }
};

// Accumulator bits high..low as a number.
constexpr std::uint32_t code_bits(std::uint32_t accumulator, int high, int low) {
  return (accumulator >> low) & ((1u << (high - low + 1)) - 1);
}

// A run of `length` pixels of the replicated `colour`.
struct PixelRun {
  std::int64_t length;
  std::uint32_t colour;
};

// How the memory decoders store a run: through fill_run_words, or exactly.
enum class RunStore { words, exact };

struct DecodedCode {
  PixelRun run;
  std::int32_t bits;  // taken from the stream, code and payload
  RunStore store;
};

// Colour `steps` away from the current colour's low byte, down when `down`.
constexpr std::uint32_t delta_colour(std::uint32_t current, bool down, std::uint32_t steps) {
  return replicated(down ? current - steps : current + steps);
}

// The kind-1 code at the top of the accumulator, handled by `action`; the
// current colour follows the run. None when the address is none of the
// decoder's actions.
template <PrefixActions Actions>
std::optional<DecodedCode> decode_prefix_code(std::uint32_t action, std::uint32_t a,
                                              std::uint32_t& current, std::uint32_t base,
                                              std::int32_t width) {
  DecodedCode code{};
  switch (action) {
    case Actions.delta_pixel:
      current = delta_colour(current, code_bits(a, 30, 30) != 0, 1 + code_bits(a, 29, 28));
      code = {{1, current}, 4, RunStore::exact};
      break;
    case Actions.delta_run:
      current = delta_colour(current, code_bits(a, 29, 29) != 0, 1 + code_bits(a, 28, 28));
      code = {{1 + code_bits(a, 27, 25), current}, 7, RunStore::exact};
      break;
    case Actions.high_pair:
      current = replicated(0x80 + code_bits(a, 28, 22));
      code = {{1 + code_bits(a, 21, 21), current}, 11, RunStore::exact};
      break;
    case Actions.base_run:
      current = base;
      code = {{1 + code_bits(a, 27, 23), base}, 9, RunStore::words};
      break;
    case Actions.high_run:
      current = replicated(0x80 + code_bits(a, 26, 20));
      code = {{1 + code_bits(a, 19, 16), current}, 16, RunStore::exact};
      break;
    case Actions.long_run:
      current = replicated(code_bits(a, 25, 18));
      code = {{1 + code_bits(a, 17, 10), current}, 22, RunStore::words};
      break;
    case Actions.width_run:
      current = base;
      code = {{width, base}, 7, RunStore::words};
      break;
    default:
      return std::nullopt;
  }
  return code;
}

// The kind-2 code at the top of the accumulator, handled by `action`.
template <TwoBitActions Actions>
std::optional<DecodedCode> decode_two_bit_code(std::uint32_t action, std::uint32_t a,
                                               std::uint32_t base) {
  const std::uint32_t payload = code_bits(a, 29, 22);
  switch (action) {
    case Actions.base_run:
      return DecodedCode{{1 + payload, base}, 10, RunStore::words};
    case Actions.single_pixel:
      return DecodedCode{{1, replicated(payload)}, 10, RunStore::exact};
    case Actions.short_run:
      return DecodedCode{{1 + code_bits(a, 21, 19), replicated(payload)}, 13, RunStore::exact};
    case Actions.long_run:
      return DecodedCode{{1 + code_bits(a, 21, 14), replicated(payload)}, 18, RunStore::words};
    default:
      return std::nullopt;
  }
}
