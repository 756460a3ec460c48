/*
 * Calls the picture library's small helpers through their guest functions and compares results,
 * guest memory and the calls recorded by the fakes. Strings and output buffers live in guest
 * memory, so each test passes addresses and reads the text back. The fixture supplies fresh fakes
 * for each test, which lets the expected call lists be complete ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/keyboard_bios.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_test.h"

namespace {

using PictureServices = PictureTest;

TEST_F(PictureServices, AllocationsCarryTheLibrarysTagsAndFreeingZeroDoesNothing) {
  const std::uint32_t block = game_call<GameFn::picture_alloc>(100u);
  ASSERT_NE(block, 0u);
  // The whole list is compared, so a second allocation or a changed tag fails as well.
  EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{100, kAllocKind, kAllocSource, 303}}));
  game_call<GameFn::picture_free>(0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  game_call<GameFn::picture_free>(block);
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{block, kFreeSource, 321}}));
  // From here every allocation fails, and the caller must get 0 back.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t) { return true; };
  EXPECT_EQ(game_call<GameFn::picture_alloc>(100u), 0u);
}

// The split is at the first dot and not the last, so "A.B.GIF" gives "B.GIF"; a name without a dot
// gives an empty text.
TEST_F(PictureServices, GetExtensionTakesEverythingAfterTheFirstDot) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {{"PIC.GIF", "GIF"},           {"NAME", ""}, {".PCX", "PCX"}, {"A.B.GIF", "B.GIF"},
               {"C:\\ART\\SHIP.LBM", "LBM"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::uint32_t output = guest_buffer(32);
    // A non-empty start shows that the routine really writes the terminator when there is no
    // extension.
    wr8(output, 'x');
    game_call<GameFn::picture_get_extension>(guest_text(c.path), output);
    EXPECT_EQ(peek_text(output), c.extension);
  }
}

// Dots that lead a name are part of it: ".." has no extension to replace and becomes "..."
// followed by "PCX". Otherwise the cut is at the first dot, so "A.B.GIF" loses both parts.
TEST_F(PictureServices, ReplaceExtensionKeepsLeadingDotsAndFolders) {
  const struct {
    const char* source;
    const char* result;
  } cases[] = {{"PIC.GIF", "PIC.PCX"},
               {"NAME", "NAME.PCX"},
               {"A.B.GIF", "A.PCX"},
               {"..\\ART\\SHIP.LBM", "..\\ART\\SHIP.PCX"},
               {".\\SHIP", ".\\SHIP.PCX"},
               {"ART\\.HIDDEN", "ART\\.HIDDEN.PCX"},
               {"..", "...PCX"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::uint32_t destination = guest_buffer(32);
    const std::uint32_t end = game_call<GameFn::picture_replace_extension>(
        destination, guest_text(c.source), guest_text("PCX"));
    EXPECT_EQ(peek_text(destination), c.result);
    // The result is the address of the terminator, 7 bytes past the start for "PIC.PCX".
    EXPECT_EQ(end, destination + std::string(c.result).size());
  }
}

TEST_F(PictureServices, SwapLongReversesTheBytes) {
  EXPECT_EQ(game_call<GameFn::picture_swap_long>(0x11223344u), 0x44332211u);
}

TEST_F(PictureServices, FormatRoutinesPrintOneValue) {
  const std::uint32_t buffer = guest_buffer(64);
  // The result is the number of characters without the terminator.
  EXPECT_EQ(game_call<GameFn::picture_format_int>(buffer, guest_text("w=%d"), -42), 5u);
  EXPECT_EQ(peek_text(buffer), "w=-42");
  game_call<GameFn::picture_format_int_2>(buffer, guest_text("%04x"), 0xBEEFu);
  EXPECT_EQ(peek_text(buffer), "beef");
  game_call<GameFn::picture_format_float>(buffer, guest_text("%.3f"), 1.25f);
  EXPECT_EQ(peek_text(buffer), "1.250");
}

TEST_F(PictureServices, MessagesGoThroughTheDebugPrint) {
  const std::uint32_t message = guest_text("hello");
  game_call<GameFn::picture_message>(message);
  EXPECT_EQ(game_call<GameFn::picture_stub_message>(), 0u);
  // A message is passed as the argument of a format, while the stub prints its own fixed text
  // alone.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kMessageFormat, message}, {kStubText}}));
}

// Two keys are queued before each call, so a routine that took just the first would return the
// wrong key and leave one behind.
TEST_F(PictureServices, KeyRoutinesEmptyTheKeyboardBufferAndGiveTheLastKey) {
  EXPECT_EQ(game_call<GameFn::picture_poll_key>(), 0u);
  rt_push_key(0x1E61);
  rt_push_key(0x1C0D);
  EXPECT_EQ(game_call<GameFn::picture_poll_key>(), 0x1C0Du);
  EXPECT_EQ(rt_key_available(), 0);
  rt_push_key(0x3920);
  rt_push_key(0x011B);
  // The keys are already there, so the wait ends at once.
  EXPECT_EQ(game_call<GameFn::picture_wait_key>(), 0x011Bu);
  EXPECT_EQ(rt_key_available(), 0);
}

}  // namespace
