// The 4-bit ADPCM decoders on data and state records from outside: whatever
// the records hold (predictor, step, step index out of range, width, phase)
// and whatever n is, a decoder writes at most its samples (2 per byte read,
// 16 bits each at most) and its records, and reads no byte past the ones n
// stands for. Guard bytes lie around the samples and after the records; the
// target stops on a changed guard byte. The data ends where memory that no
// one may read begins, so the sanitizer reports a read past it.
// Input: the decoder (even: one channel, odd: two), n as a 16-bit value
// (signed for one channel), the two 16-byte records, then the data.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/adpcm_streams.h"
#include "tests/support/guest_access_guard.h"

namespace {

// The data handed over ends here; past it lies the guarded range.
constexpr std::uint32_t kSourceEnd = 0x00610000;
constexpr std::uint32_t kSourceGuardBytes = 4096;
constexpr std::uint32_t kState = 0x00700000;
constexpr std::uint32_t kStateBytes = 32;
constexpr std::uint32_t kSamples = 0x01000000;  // above the guest stack
constexpr std::uint32_t kGuardBytes = 4096;
constexpr std::uint32_t kSampleRoom = 0x00100000;
constexpr std::uint8_t kGuard = 0xA5;

void check_guard(std::uint32_t address, std::uint32_t count, const char* what) {
  const std::uint8_t* bytes = guest_ptr(address);
  if (std::any_of(bytes, bytes + count, [](std::uint8_t byte) { return byte != kGuard; })) {
    std::fprintf(stderr, "adpcm fault: %s\n", what);
    std::abort();
  }
}

}  // namespace

FUZZ_TARGET(adpcm_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  adpcm_test::poke_adpcm_tables();
  FuzzInput input(data, size);
  const bool stereo = (input.take_u16() & 1) != 0;
  const std::uint16_t n = input.take_u16();
  const auto signed_n = static_cast<std::int16_t>(n);
  // The bytes n stands for: one a pair of two channels; for one channel,
  // bytes while twice the bytes read stay below n / 2.
  const std::uint32_t given =
      stereo ? n >> 2u
             : static_cast<std::uint32_t>(signed_n / 2 > 0 ? (signed_n / 2 + 1) / 2 : 0);
  std::memset(guest_ptr(kState), kGuard, kStateBytes + kGuardBytes);
  const std::span<const std::uint8_t> records = input.take_bytes(kStateBytes);
  guest_copy_in(kState, records.data(), records.size());
  const std::span<const std::uint8_t> stream = input.rest();
  const std::uint32_t source = kSourceEnd - given;
  std::memset(guest_ptr(source), 0, given);
  guest_copy_in(source, stream.data(), std::min<std::size_t>(stream.size(), given));
  std::memset(guest_ptr(kSamples - kGuardBytes), kGuard, kGuardBytes + kSampleRoom);

  {
    const GuestAccessGuard nothing_past(kSourceEnd, kSourceGuardBytes);
    if (stereo)
      game_call<GameFn::decode_adpcm_stereo>(source, kSamples, std::uint32_t{n}, kState);
    else
      game_call<GameFn::decode_adpcm_mono>(source, kSamples, std::int32_t{signed_n}, kState);
  }
  // At most two samples of 16 bits a byte.
  const std::uint32_t written = 4u * given;

  check_guard(kSamples - kGuardBytes, kGuardBytes, "a byte before the samples written");
  check_guard(kSamples + written, kSampleRoom - written, "a byte after the samples written");
  check_guard(kState + kStateBytes, kGuardBytes, "a byte after the records written");
  return 0;
}
