/*
 * Runs the debug monitor's set-up and shutdown against emulated guest memory and checks what they
 * leave there: globals, heap blocks, menus and the text page. The fixture first puts the menu
 * texts in place and registers a port device, because set-up goes ahead only with the debug flag
 * on and an adapter answering at the ports. The tests then call game functions through game_call
 * and follow guest pointers from kMonitorStatePointer, kMonitorMenus and kDebugPageOverride to the
 * records behind them. Allocation counts and live block lists are taken before the calls under
 * test, so the blocks of the node pool made by the base fixture do not disturb them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "tests/game/support/game_function_fakes.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/monochrome_adapter.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/debug/port_devices.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/port_trace.h"

namespace {

// A menu copied out of guest memory into host values, so that a whole item list can be compared
// with one EXPECT_EQ.
struct MenuShape {
  std::string name;
  std::vector<std::pair<std::string, std::uint32_t>> items;  // name, command
};

// The order counts, both of the menus and of their items, since the set-up test compares by index.
// The numbers are matched against each item's handler field; a "-" line has handler 0, and the one
// that ends Tools is expected too.
const std::vector<MenuShape>& expected_menus() {
  static const std::vector<MenuShape> menus = {
      {"File", {{"Save window", 0x430256}, {"Show file", 0x4301A7}, {"-", 0}, {"Quit monitor", 0x430151}}},
      {"Entries", {{"Store entries", 0x430428}, {"Refresh all", 0x43048D}}},
      {"Tools",
       {{"Flush frame", 0x42766C}, {"-", 0}, {"Do nothing", 0x42774C}, {"No operation", 0x4279A4},
        {"Counters", 0x427754}, {"DPMI memory", 0x427794}, {"-", 0}, {"Ask for a text", 0x4304EE},
        {"Ask number A", 0x430527}, {"Ask number B", 0x430569}, {"-", 0}}},
      {"World",
       {{"Inspect", 0x43C50E}, {"Find object", 0x4307C3}, {"-", 0}, {"Enter loc", 0x430666},
        {"Build scene", 0x4306AB}, {"Load object", 0x43060F}, {"-", 0}, {"Dump systems", 0x4305AB}}},
      {"Space",
       {{"Ship event", 0x43099E}, {"Script B", 0x430B83}, {"Script A", 0x430A62}, {"-", 0},
        {"Player event", 0x430CA4}, {"Player scr B", 0x430E92}, {"Player scr A", 0x430D71},
        {"-", 0}, {"Action B", 0x430FB3}, {"Action A", 0x431008}, {"-", 0}, {"AI trace", 0x43105D},
        {"-", 0}, {"Print text", 0x431118}}},
  };
  return menus;
}

// A file that cannot be opened gives an empty string here, not an error, so the trouble shows up
// only in the comparison with the screen.
std::string golden_screen() {
  std::ifstream file(MONITOR_GOLDEN_SCREEN);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MonitorSetup : public MonitorTest {
 protected:
  // The base SetUp comes first because it prepares the guest machine that the texts are written
  // into.
  void SetUp() override {
    MonitorTest::SetUp();
    poke_monitor_menu_texts();
    set_unmodelled_port_device(&adapter_);
  }
  // The registered pointer refers to a member of this fixture, so it is withdrawn before the
  // object dies; otherwise the next test's port accesses would go to a destroyed device.
  void TearDown() override {
    set_unmodelled_port_device(nullptr);
    MonitorTest::TearDown();
  }
  // The four globals that have to be zero together once the monitor is down. Both the shutdown
  // test and the failed allocation test use it, so a set-up that breaks off must end in the same
  // state as a regular shutdown.
  static void expect_monitor_off() {
    EXPECT_EQ(rd32(kMonitorStatePointer), 0u);
    EXPECT_EQ(rd32(kDebugConsoleWindow), 0u);
    EXPECT_EQ(rd32(kDebugPageOverride), 0u);
    EXPECT_EQ(rd32(kMonitorMenus), 0u);
  }

  KeepingCrtDevice adapter_{0x33};
};

}  // namespace

TEST_F(MonitorSetup, WithoutTheFlagOrAnAnsweringAdapterNothingIsSetUpAllocatedOrDrawn) {
  struct Case {
    const char* what;
    std::uint32_t flag;
    std::vector<std::uint8_t> crt_data_writes;
  };
  const Case cases[] = {
      {"the flag off", 0, {}},
      {"the runtime's own ports", 1, {0x2A, 0xFF}},
  };
  // Takes away the adapter that SetUp registered. In the second case the flag is on, but no device
  // keeps the value written to the data port, so set-up gives up after its two writes.
  set_unmodelled_port_device(nullptr);
  // A screen full of a visible letter makes a stray draw or a stray clear show up as changed
  // bytes; a blank page would hide the clear.
  fill_screen('s', 0x0F);
  for (std::uint32_t at = 0x60FA00; at < 0x60FD00; at += 4) wr32(at, 0);
  const std::uint32_t window = open_window(1, 1, 20, 5);  // a record the drawers must leave alone
  // Cleared after open_window, which works on the monitor state itself. The calls below then meet
  // a real window record while no monitor is set up.
  wr32(kMonitorStatePointer, 0);
  // These baselines are taken after open_window, so its own allocation and changes count as the
  // starting point. One set serves both cases, because neither may change anything.
  const std::vector<std::uint8_t> screen = peek_bytes(kMonochromeTextPage, kTextPageBytes);
  const std::vector<std::uint8_t> globals = peek_bytes(0x60FA00, 0x300);
  const std::size_t allocations = g_shell_fakes.allocs.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wr32(kDebugFlag, c.flag);
    PortTrace ports;
    game_call<GameFn::debug_monitor_init>();
    EXPECT_EQ(ports.written_to(0x3B5), c.crt_data_writes);
    if (c.flag == 0) {
      // An empty list of data writes would still allow reads or writes at other ports, so with the
      // flag off the whole trace has to be empty.
      EXPECT_TRUE(ports.accesses().empty());
    }
    // Without a monitor the drawing calls return without touching the page, and the calls that
    // hand out an address answer 0. Destroying the window must not free it either, although the
    // record is real, as the empty free list below shows.
    game_call<GameFn::monitor_redraw>();
    game_call<GameFn::monitor_window_draw_frame>(window, 1u);
    game_call<GameFn::debug_monitor_draw_menu_bar>();
    EXPECT_EQ(game_call<GameFn::monitor_window_open>(1, 1, 20, 5, 0u), 0u);
    EXPECT_EQ(game_call<GameFn::debug_monitor_add_item>(0x4F2C04u, 0u, 0u), 0u);
    EXPECT_EQ(game_call<GameFn::monitor_arena_alloc>(16u), 0u);
    EXPECT_EQ(game_call<GameFn::monitor_window_at_mouse>(), 0u);
    game_call<GameFn::monitor_window_destroy>(window);
    game_call<GameFn::debug_monitor_shutdown>();

    EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
    EXPECT_TRUE(g_shell_fakes.frees.empty());
    EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes), screen);
    EXPECT_EQ(peek_bytes(0x60FA00, 0x300), globals);
    EXPECT_TRUE(g_service_fakes.prints.empty());
    EXPECT_TRUE(g_service_fakes.fatals.empty());
  }
}

TEST_F(MonitorSetup, SetUpBuildsTheConsoleThePageTheArenaAndTheFiveMenusAndDrawsTheScreen) {
  wr32(kDebugFlag, 1);
  game_call<GameFn::debug_monitor_init>();
  ASSERT_NE(rd32(kMonitorStatePointer), 0u);
  // The value written while probing for the adapter stays in its register after a successful
  // set-up.
  EXPECT_EQ(adapter_.cursor_location_low(), 0x2A);

  const MonitorState state = monitor_state();
  const std::uint32_t console_address = rd32(kDebugConsoleWindow);
  EXPECT_EQ(list_data(state.windows().get()), (std::vector<std::uint32_t>{console_address}));
  const MonitorWindow console(console_address);
  // The frame takes column 3 to 79 and row 2 to 23, which leaves columns 4 to 78 and rows 3 to 22
  // for the content.
  EXPECT_EQ((std::array{console.x().get(), console.y().get(), console.w().get(), console.h().get()}),
            (std::array{3, 2, 76, 21}));
  EXPECT_EQ(console.kind().get(), MonitorWindowKind::console);
  EXPECT_EQ(console.vertical_percent().get(), 90);
  EXPECT_EQ(console.horizontal_percent().get(), 0);
  EXPECT_EQ(console.active().get(), 1);
  EXPECT_EQ(peek_text(console.title()), "Debug console");

  const std::vector<std::uint32_t> blocks = list_data(state.arena().get());
  ASSERT_EQ(blocks.size(), 1u);
  const MonitorArenaBlock block(blocks[0]);
  // The arena is still untouched at this point, which also shows that the menus built during
  // set-up did not take their memory from it.
  EXPECT_EQ(block.bytes_left().get(), 1024u);
  EXPECT_EQ(block.next_free().get(), block.buffer().get());

  // Call 0 is the node pool's chunk from the base SetUp, so the slice takes calls 1 to 5 in their
  // order. What is allocated after the page is not compared here.
  std::vector<std::uint32_t> sizes;
  for (const AllocCall& call : g_shell_fakes.allocs) sizes.push_back(call.size);
  EXPECT_EQ(std::vector<std::uint32_t>(sizes.begin() + 1, sizes.begin() + 6),
            (std::vector<std::uint32_t>{8, 12, 1024, 88, 4000}))
      << "after the node pool's chunk: state, arena block and buffer, console, page";
  EXPECT_EQ(g_shell_fakes.allocs[5].size, kTextPageBytes);
  EXPECT_NE(rd32(kDebugPageOverride), 0u);

  std::vector<MenuShape> menus;
  // A menu is an item record too: its name is stored at the start of the record, its handler is 0
  // and its own list holds the commands.
  for (const std::uint32_t menu : list_data(rd32(kMonitorMenus))) {
    MenuShape shape{peek_text(menu), {}};
    EXPECT_EQ(MonitorMenuItem(menu).handler().get(), 0u);
    for (const std::uint32_t item : list_data(MonitorMenuItem(menu).items().get()))
      shape.items.emplace_back(peek_text(item), MonitorMenuItem(item).handler().get());
    menus.push_back(shape);
  }
  // Stops the test on a wrong count, since the loop below indexes the expected menus with the
  // position of the actual ones.
  ASSERT_EQ(menus.size(), expected_menus().size());
  for (std::size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i].name, expected_menus()[i].name);
    EXPECT_EQ(menus[i].items, expected_menus()[i].items) << menus[i].name;
  }
  // Menu 2 is Tools, and the global has to point at its first item, "Flush frame", not at a copy
  // of it.
  const std::uint32_t tools = list_data(rd32(kMonitorMenus))[2];
  EXPECT_EQ(rd32(kMonitorFlushCommandItem), list_data(MonitorMenuItem(tools).items().get())[0]);

  EXPECT_EQ(monochrome_screen_text(), golden_screen());
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

TEST_F(MonitorSetup, ShutdownGivesBackEveryBlockOfTheMonitorAndClearsTheScreen) {
  wr32(kDebugFlag, 1);
  const std::vector<std::uint32_t> before = live_heap_addresses();
  game_call<GameFn::debug_monitor_init>();
  const std::uint32_t window = game_call<GameFn::monitor_window_open>(10, 5, 30, 8, 0u);
  // The entry comes from guest_buffer through add_entry, so its release is replaced by a fake that
  // counts the call.
  neighbours_.fake(GameFn::monitor_entry_free, 1);
  add_entry(window, 1, 1, "entry", "1");
  // Ten pieces of 100 bytes fill the first block up to 24 bytes, so the last two come from a
  // second block and shutdown has two arena blocks to free.
  for (int i = 0; i < 12; ++i) game_call<GameFn::monitor_arena_alloc>(100u);
  // The second call is given the menu returned by the first, so shutdown also meets a menu with an
  // item of its own, besides the built-in ones.
  const std::uint32_t menu = game_call<GameFn::debug_monitor_add_item>(0x4F2C04u, 0u, 0u);
  game_call<GameFn::debug_monitor_add_item>(0x4F2C09u, 0x430256u, menu);

  game_call<GameFn::debug_monitor_shutdown>();
  expect_monitor_off();
  EXPECT_EQ(live_heap_addresses(), before);
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_EQ(peek_bytes(kMonochromeTextPage, kTextPageBytes),
            std::vector<std::uint8_t>(kTextPageBytes, 0));
  EXPECT_EQ(neighbours_.calls_of(GameFn::monitor_entry_free).size(), 1u);
}

TEST_F(MonitorSetup, AFailedAllocationAtAnyStepLeavesTheMonitorOffWithNothingAllocated) {
  // The five sizes differ from one another, so a size is enough to pick the step that fails. When
  // the 4000 byte page fails, for example, the state, the arena block with its buffer and the
  // console have to be given back already.
  const std::uint32_t steps[] = {8, 12, 1024, 88, 4000};
  wr32(kDebugFlag, 1);
  const std::vector<std::uint32_t> before = live_heap_addresses();
  for (const std::uint32_t failing : steps) {
    SCOPED_TRACE(testing::Message() << "a block of " << failing << " bytes");
    g_shell_fakes.alloc_fails_for = [failing](std::uint32_t size) { return size == failing; };
    game_call<GameFn::debug_monitor_init>();
    expect_monitor_off();
    // Since a round leaves no block behind, the list taken before the loop holds for the following
    // rounds as well.
    EXPECT_EQ(live_heap_addresses(), before);
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
    EXPECT_TRUE(g_service_fakes.fatals.empty());
  }
}

TEST_F(MonitorSetup, TheArenaHandsOutBytesInOrderAndStartsANewBlockWhenOneIsFull) {
  wr32(kDebugFlag, 1);
  game_call<GameFn::debug_monitor_init>();
  const MonitorState state = monitor_state();
  const std::uint32_t first_buffer = MonitorArenaBlock(list_data(state.arena().get())[0]).buffer().get();
  // Ten requests use 1000 of the 1024 bytes, so the addresses run on without gaps and the eleventh
  // no longer fits.
  for (std::uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(game_call<GameFn::monitor_arena_alloc>(100u), first_buffer + 100 * i);
  const std::uint32_t eleventh = game_call<GameFn::monitor_arena_alloc>(100u);
  const std::vector<std::uint32_t> blocks = list_data(state.arena().get());
  ASSERT_EQ(blocks.size(), 2u);
  // The 24 bytes left in the older block stay unused; the request is not split over two blocks.
  EXPECT_EQ(MonitorArenaBlock(blocks[1]).bytes_left().get(), 24u);
  EXPECT_EQ(eleventh, MonitorArenaBlock(blocks[0]).buffer().get()) << "the newest block first";
  EXPECT_EQ(MonitorArenaBlock(blocks[0]).bytes_left().get(), 924u);
  // A request for exactly what is left still fits: 1024 - 100 = 924, which brings the block to 0
  // without opening a third.
  EXPECT_EQ(game_call<GameFn::monitor_arena_alloc>(924u), eleventh + 100);
  EXPECT_EQ(MonitorArenaBlock(blocks[0]).bytes_left().get(), 0u);

  // No block holds more than 1024 bytes.
  expect_game_end([] { game_call<GameFn::monitor_arena_alloc>(1025u); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  // The refused request ends the game before a block is added to the list.
  EXPECT_EQ(list_data(state.arena().get()).size(), 2u);
}

TEST_F(MonitorSetup, WhileSetUpDebugPrintsGoToThePageAndTheConsoleWindowShowsIt) {
  GameFunctionFakes real_print;
  // The rows printed below have to travel through the real debug_printf to reach the page.
  real_print.install(GameFn::debug_printf, &game_function<&debug_printf>);
  wr32(kDebugFlag, 1);
  game_call<GameFn::debug_monitor_init>();
  const std::uint32_t page = rd32(kDebugPageOverride);
  const std::vector<std::uint8_t> screen = peek_bytes(kMonochromeTextPage, kTextPageBytes);

  for (int i = 0; i < 5; ++i)
    game_call<GameFn::debug_printf>(guest_text("row " + std::to_string(i) + "\n"));
  // A cell is a character byte followed by an attribute byte, so only the first character of the
  // row can be compared as text.
  EXPECT_EQ(peek_text(page + 4 * kTextRowBytes).substr(0, 1), "r");
  // The window scrolled to 90 percent shows page rows 4 to 23 from page
  // column 0 on.
  EXPECT_EQ(screen_text(4, 3, 5), "row 4");
  // Outside the console's content the screen has to match the picture taken right after set-up, in
  // characters and attributes: printing redraws neither the frame nor the menu bar differently.
  for (std::uint32_t row = 0; row < kTextRows; ++row)
    for (std::uint32_t column = 0; column < kTextColumns; ++column) {
      const bool inside_console = row >= 3 && row <= 22 && column >= 4 && column <= 78;
      if (inside_console) continue;
      const std::uint32_t at = row * kTextRowBytes + column * 2;
      ASSERT_EQ(rd8(kMonochromeTextPage + at), screen[at]) << column << ", " << row;
      ASSERT_EQ(rd8(kMonochromeTextPage + at + 1), screen[at + 1]) << column << ", " << row;
    }

  // Clearing empties the page and redraws the console from it at once. Cleared cells hold zero
  // bytes, not spaces, hence the '\0' characters.
  game_call<GameFn::debug_screen_clear>();
  EXPECT_EQ(screen_text(4, 3, 4), std::string(4, '\0')) << "the window is redrawn";
  EXPECT_EQ(peek_bytes(page, kTextPageBytes), std::vector<std::uint8_t>(kTextPageBytes, 0));
}
