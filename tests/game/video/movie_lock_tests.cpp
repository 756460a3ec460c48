// Locking the movie code and tables: the DPMI requests in table order, the
// lock flag, and a host that refuses one region.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/interrupt_calls.h"
#include "game/video/movie_locks.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/video/video_library_test.h"

namespace {

struct Request {
  std::uint32_t function, address, size;
  friend bool operator==(const Request&, const Request&) = default;
};

// These are globals because the replacement is registered as a plain function and cannot capture
// test state.
std::vector<Request> g_requests;
std::size_t g_refused = 0;  // the request, counted from 1, that the host refuses; 0: none

// The library's int386x, recording each region request and refusing one.
std::uint32_t recording_int386x(std::uint32_t n, std::uint32_t in, std::uint32_t out,
                                std::uint32_t segments) {
  // Address and size each arrive as two 16-bit halves, high half first: ebx 0x1234 and ecx 0x5678
  // give 0x12345678.
  const Regs32 request = Regs32::read(in);
  g_requests.push_back({request.eax, request.ebx << 16 | request.ecx,
                        request.esi << 16 | request.edi});
  // The real call runs first, since it fills the output block. The 1 stored at out + 24 afterwards
  // then stands and makes the request count as failed.
  const std::uint32_t eax = crt_int386x(n, in, out, segments);
  if (g_requests.size() == g_refused) wr32(out + 24, 1);
  return eax;
}

class MovieLocks : public VideoLibraryTest {
 protected:
  void SetUp() override {
    VideoLibraryTest::SetUp();
    // The globals outlive a single test, so leftover requests would shift the count that g_refused
    // is compared with.
    g_requests.clear();
    g_refused = 0;
  }

  // `count` cuts the table short, for a sequence that ends at a refused region. It must not exceed
  // the nine entries.
  static std::vector<Request> regions(std::uint32_t function, std::size_t count = 9) {
    const std::pair<std::uint32_t, std::uint32_t> table[] = {
        {0x4B4CF0, 0x400}, {0x4E3870, 0x400}, {0x4E38A0, 0xC00},
        {0x4E4130, 0x1800}, {0x4E5740, 0x2C00}, {0x56D25C, 0x400},
        {0x57139D, 0x400}, {0x577180, 0x400}, {0x57CF40, 0x400}};
    std::vector<Request> requests;
    for (std::size_t i = 0; i < count; ++i)
      requests.push_back({function, table[i].first, table[i].second});
    return requests;
  }

  ScopedGameFunction int386x_{GameFn::int386x, &game_function<&recording_int386x>};
};

std::vector<Request> joined(std::vector<Request> a, const std::vector<Request>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three effective calls give 27 requests. The repeated lock and the repeated unlock add none,
// because the flag already has the state they ask for.
TEST_F(MovieLocks, LockUnlockLockRequestsTheNineRegionsInOrderEachTime) {
  EXPECT_EQ(game_call<GameFn::lock_movie_code>(), 1u);
  EXPECT_EQ(rd16(kMovieCodeLocked), 1u);
  EXPECT_EQ(game_call<GameFn::lock_movie_code>(), 1u) << "a second lock asks for nothing";
  EXPECT_EQ(game_call<GameFn::unlock_movie_code>(), 1u);
  EXPECT_EQ(rd16(kMovieCodeLocked), 0u);
  EXPECT_EQ(game_call<GameFn::unlock_movie_code>(), 0u) << "nothing to unlock";
  EXPECT_EQ(game_call<GameFn::lock_movie_code>(), 1u);
  EXPECT_EQ(g_requests, joined(joined(regions(0x600), regions(0x601)), regions(0x600)));
}

// With the fourth request refused, four are recorded and no fifth follows. No 0x601 request
// appears either, so the three regions already locked are not unlocked again.
TEST_F(MovieLocks, ARefusedRegionStopsTheSequence) {
  g_refused = 4;
  EXPECT_EQ(game_call<GameFn::lock_movie_code>(), 0u);
  EXPECT_EQ(rd16(kMovieCodeLocked), 0u);
  EXPECT_EQ(g_requests, regions(0x600, 4));

  // The refusal is matched against the length of the list, so the list has to start empty for 2 to
  // mean the second unlock request.
  g_requests.clear();
  g_refused = 2;
  // The flag is set by hand because the lock above failed. A failed unlock still clears it, which
  // is why the second unlock sends no requests.
  wr16(kMovieCodeLocked, 1);
  EXPECT_EQ(game_call<GameFn::unlock_movie_code>(), 0u);
  EXPECT_EQ(rd16(kMovieCodeLocked), 0u);
  EXPECT_EQ(game_call<GameFn::unlock_movie_code>(), 0u);
  EXPECT_EQ(g_requests, regions(0x601, 2));
}

TEST_F(MovieLocks, ARegionRequestSplitsAddressAndSizeIntoRegisterPairs) {
  EXPECT_EQ(game_call<GameFn::lock_linear_region>(0x12345678u, 0x9ABCDEF0u), 1u);
  EXPECT_EQ(game_call<GameFn::unlock_linear_region>(0x00010002u, 0x00030004u), 1u);
  EXPECT_EQ(g_requests, (std::vector<Request>{{0x600, 0x12345678, 0x9ABCDEF0},
                                              {0x601, 0x00010002, 0x00030004}}));
}

}  // namespace
