/*
 * Sets up a guest machine in which the party screen's routines run against fakes that act on guest
 * memory. The sprite fakes write the same record fields that the tests read back, and `objects_`
 * maps each id to its record, so an object added after SetUp is still found at the next resolve.
 * In the real world the same records go onto the game's list of loaded objects instead. Lists and
 * pools are built from those records through the game's own list routines, so SetUp has to run
 * first. The clock ticks are a separate step that a test starts itself and TearDown undoes.
 */
#include "tests/game/partyscreen/party_screen_test.h"

#include "game/binding/game_function.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"

namespace {

// A registry slot lent to the game's timer handler.
constexpr GameFn kPartyTimerSlot = GameFn::menu_resume_button;
// A loop that waits on the game clock and never ends is cut off on tick 1000001 by a guest exit
// with code 99, instead of hanging the test run.
constexpr unsigned kPartyTicksLimit = 1000000;
// Global because the handler is a plain function without access to the fixture; start_clock_ticks
// sets it back to 0 so that the ticks of earlier tests don't count.
unsigned g_party_ticks = 0;

// Asking for another poll at the end of each tick keeps the clock running after the first request
// made by start_clock_ticks.
void party_timer_handler() {
  if (++g_party_ticks > kPartyTicksLimit) throw GuestProgramExit{99};
  wr32(kGameClock, rd32(kGameClock) + 1);
  request_poll();
}

}  // namespace

void PartyScreenTest::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(true);
  wr32(kCurrentLocation, kLocation);
  // The picture number is the second argument: picture 5 comes back as 0x00700005, so a test can
  // read the number out of the address.
  fake_neighbour(GameFn::get_bundle_item,
                 [](const NeighbourCall& call) { return kPictures + call.arguments[1]; });
  fake_neighbour(GameFn::draw_picture);
  fake_neighbour(GameFn::mark_rect_dirty);
  // Over the real world just the picture and dirty-rectangle fakes above are put in place here;
  // faking the sprite calls or `object_resolve` as well would hide the code such a test wants to
  // run.
  if (world_ == PartyWorld::real) return;
  // An id that is not in the map resolves to 0, which is also how a forgotten object looks.
  fake_neighbour(GameFn::object_resolve, [this](const NeighbourCall& call) {
    const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == objects_.end() ? 0u : found->second;
  });
  // The caller supplies the record's storage, so the fake hands the same address back; sequence -1
  // stands for none set yet.
  fake_neighbour(GameFn::sprite_create, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).sequence().set(-1);
    return call.arguments[0];
  });
  fake_neighbour(GameFn::sprite_delete, [](const NeighbourCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::sprite_show, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).set_flags(Sprite::kShown);
    return call.arguments[0];
  });
  fake_neighbour(GameFn::sprite_hide, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).clear_flags(Sprite::kShown);
    return 0u;
  });
  // The guest passes 32-bit words, of which the low 16 bits are kept as a signed place: 0xFFFFFFFB
  // becomes -5.
  fake_neighbour(GameFn::sprite_set_position, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).x().set(static_cast<std::int16_t>(call.arguments[1]));
    Sprite(call.arguments[0]).y().set(static_cast<std::int16_t>(call.arguments[2]));
    return 0u;
  });
  fake_neighbour(GameFn::sprite_set_sequence, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).sequence().set(static_cast<std::int32_t>(call.arguments[1]));
    return 0u;
  });
  fake_neighbour(GameFn::sprite_set_scale, [](const NeighbourCall& call) {
    Sprite(call.arguments[0]).scale().set(static_cast<std::int32_t>(call.arguments[1]));
    return 0u;
  });
}

// The host clock was given a pointer to the member `clock_`, so it is taken away before the
// fixture goes; the handler still being set tells that the ticks were started.
void PartyScreenTest::TearDown() {
  if (timer_handler_ != nullptr) set_host_clock(nullptr);
  timer_handler_.reset();
  WorldTest::TearDown();
}

// Asking for the same id again returns its existing record. Otherwise the address follows from the
// number of objects held: the first is at 0x00A00000, the second at 0x00A00200.
std::uint32_t PartyScreenTest::add_object(std::int32_t id) {
  const auto found = objects_.find(id);
  if (found != objects_.end()) return found->second;
  const std::uint32_t record = kObjects + kObjectStride * static_cast<std::uint32_t>(objects_.size());
  wr32(record + kObjectId, static_cast<std::uint32_t>(id));
  objects_[id] = record;
  if (world_ == PartyWorld::real)
    wr32(kLoadedObjects, game_call<GameFn::list_push>(rd32(kLoadedObjects), record));
  return record;
}

// The head starts as 0, the empty list, so no ids give 0; an id named twice gets two nodes that
// share one record.
std::uint32_t PartyScreenTest::list_of(const std::vector<std::int32_t>& ids) {
  std::uint32_t head = 0;
  for (const std::int32_t id : ids) head = game_call<GameFn::list_append>(head, add_object(id));
  return head;
}

std::vector<std::int32_t> PartyScreenTest::ids_in(std::uint32_t head) {
  std::vector<std::int32_t> ids;
  for (const std::uint32_t data : list_data(head)) ids.push_back(rds32(data + kObjectId));
  return ids;
}

void PartyScreenTest::set_pools(const std::vector<std::int32_t>& items,
                                const std::vector<std::int32_t>& walkers) {
  PartyState::item_pool.set(pool_of(items));
  PartyState::item_count.set(static_cast<std::int32_t>(items.size()));
  PartyState::walker_pool.set(pool_of(walkers));
  PartyState::walker_count.set(static_cast<std::int32_t>(walkers.size()));
  PartyState::item_chosen.set(0);
  PartyState::walker_chosen.set(0);
  PartyState::chosen_count.set(0);
}

// `next_pool_sprite_` runs on from call to call, so the item pool and the walker pool set by one
// set_pools don't share sprites.
std::uint32_t PartyScreenTest::pool_of(const std::vector<std::int32_t>& ids) {
  const std::uint32_t head = list_of(ids);
  for (const std::uint32_t node : list_nodes(head)) {
    wr32(node + kListNodeSecond, next_pool_sprite_);
    next_pool_sprite_ += Sprite::kBytes;
  }
  return head;
}

void PartyScreenTest::set_kind(std::int32_t kind) {
  set_location_word(kLocationDestination, static_cast<std::uint32_t>(kind));
}

std::uint32_t PartyScreenTest::location_word(std::uint32_t offset) {
  return rd32(kLocation + offset);
}

void PartyScreenTest::set_location_word(std::uint32_t offset, std::uint32_t value) {
  wr32(kLocation + offset, value);
}

// The handler goes into its slot before the timer vector is pointed at the slot's guest address,
// so no interrupt can arrive there ahead of it. The last request_poll starts the chain that the
// handler then keeps up.
void PartyScreenTest::start_clock_ticks() {
  g_party_ticks = 0;
  timer_handler_ = std::make_unique<ScopedGameFunction>(
      kPartyTimerSlot, &game_function<&party_timer_handler, ReturnFrame::interrupt>);
  set_host_clock(&clock_);
  rt_set_pm_vector(kTimerVector, game_function_info(kPartyTimerSlot).guest_address);
  rt_poll_timer_and_input();  // the first poll only sets the time of the first period
  request_poll();
}
