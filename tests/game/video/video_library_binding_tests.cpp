// Every built routine of the video library is bound, the 256 stubs among
// them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "game/video/video_interrupts.h"
#include "game/video/video_library_bindings.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

class VideoLibraryBindings : public GuestMachineTest {};

// Unbound functions are compared as a list of names, so a failure tells which ones are absent.
TEST_F(VideoLibraryBindings, EveryRoutineAndEveryStubIsBound) {
  std::vector<GameFn> functions;
  for (const GameBinding& binding : video_library_bindings()) functions.push_back(binding.function);
  for (const GameBinding& binding : interrupt_stub_bindings()) functions.push_back(binding.function);
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
  EXPECT_EQ(interrupt_stub_bindings().size(), 256u);
  // The stubs must be listed in interrupt order, since the index alone gives the address: they lie
  // 4 bytes apart, so entry 10h must be at 4C2918h + 40h = 4C2958h.
  for (std::size_t n = 0; n < 256; ++n)
    EXPECT_EQ(guest_address_of(interrupt_stub_bindings()[n].function), 0x4C2918 + 4 * n);
}

}  // namespace
