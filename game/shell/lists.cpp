/*
 * Builds, joins, searches, sorts and frees chains of guest-memory nodes, following next fields
 * until a 0. Nodes are taken and given back through new_node and free_node, and each next link is
 * cleared before its node is freed. Most operations take a head by value, so a caller that ignores
 * the returned head can keep a stale one. Sorting instead writes through the caller's list
 * variable, treating it and the next fields alike as links.
 */
#include "game/shell/lists.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

std::uint32_t data_of(std::uint32_t node) { return rd32(node + kListNodeData); }
std::uint32_t next_of(std::uint32_t node) { return rd32(node + kListNodeNext); }
void set_next(std::uint32_t node, std::uint32_t next) { wr32(node + kListNodeNext, next); }

// The address of a node's next field: a link, like a list variable.
std::uint32_t link_after(std::uint32_t node) { return node + kListNodeNext; }

// The list must not be empty: the first step already reads the node's next field, so callers test
// for 0 beforehand.
std::uint32_t last_node(std::uint32_t list) {
  while (next_of(list) != 0) list = next_of(list);
  return list;
}

// Fills in the data word only. list_append links the node in as the tail without setting next, so
// it relies on the allocator handing out nodes whose next is 0.
std::uint32_t new_node(std::uint32_t value) {
  const std::uint32_t node = game_call<GameFn::alloc_list_node>();
  wr32(node + kListNodeData, value);
  return node;
}

void free_node(std::uint32_t node) { game_call<GameFn::free_list_node>(node); }

}  // namespace

std::uint32_t list_push(std::uint32_t list, std::uint32_t value) {
  const std::uint32_t node = new_node(value);
  set_next(node, list);
  return node;
}

std::uint32_t list_append(std::uint32_t list, std::uint32_t value) {
  const std::uint32_t node = new_node(value);
  if (list == 0) return node;
  set_next(last_node(list), node);
  return list;
}

std::uint32_t list_insert_after(std::uint32_t node, std::uint32_t value) {
  if (node == 0) rt_fatal("list_insert_after: no node to insert after");
  const std::uint32_t inserted = new_node(value);
  set_next(inserted, next_of(node));
  set_next(node, inserted);
  // The result is the node passed in, not the inserted one.
  return node;
}

std::uint32_t list_concat(std::uint32_t list_a, std::uint32_t list_b) {
  if (list_a == 0) return list_b;
  if (list_b == 0) return list_a;
  // No node is copied, so list_b's head now points into the joined list. Passing the same list
  // twice would close it into a ring.
  set_next(last_node(list_a), list_b);
  return list_a;
}

void list_destroy(std::uint32_t list, std::uint32_t callback) {
  std::uint32_t node = list;
  while (node != 0) {
    // Read first, because the link is cleared and the node freed below.
    const std::uint32_t next = next_of(node);
    if (callback != 0) game_call_address(callback, data_of(node));
    set_next(node, 0);
    free_node(node);
    node = next;
  }
}

std::uint32_t list_nth(std::uint32_t list, std::int32_t n) {
  std::uint32_t node = list;
  // A negative n gives the first node, and an n at or past the length gives 0.
  for (std::int32_t i = 0; i < n && node != 0; ++i) node = next_of(node);
  return node;
}

std::uint32_t list_length(std::uint32_t list) {
  std::uint32_t length = 0;
  for (std::uint32_t node = list; node != 0; node = next_of(node)) ++length;
  return length;
}

std::int32_t list_index_of(std::uint32_t list, std::uint32_t value) {
  std::int32_t index = 0;
  for (std::uint32_t node = list; node != 0; node = next_of(node), ++index)
    if (data_of(node) == value) return index;
  return -1;
}

std::uint32_t list_remove(std::uint32_t list, std::uint32_t value) {
  std::uint32_t previous = 0;
  for (std::uint32_t node = list; node != 0; previous = node, node = next_of(node)) {
    // Only the first match goes; later duplicates stay.
    if (data_of(node) != value) continue;
    if (previous == 0)
      list = next_of(node);
    else
      set_next(previous, next_of(node));
    set_next(node, 0);
    free_node(node);
    break;
  }
  return list;
}

std::uint32_t list_find(std::uint32_t list, std::uint32_t value) {
  for (std::uint32_t node = list; node != 0; node = next_of(node))
    if (data_of(node) == value) return node;
  return 0;
}

std::uint32_t list_scan_until_zero(std::uint32_t list, std::uint32_t argument,
                                   std::uint32_t function) {
  // A zero answer from the function yields the list's head, not the node it stopped at.
  for (std::uint32_t node = list; node != 0; node = next_of(node))
    if (game_call_address(function, data_of(node), argument) == 0) return list;
  return 0;
}

std::uint32_t list_new_from_pair(std::uint32_t pair) {
  const std::uint32_t node = new_node(rd32(pair));
  wr32(node + kListNodeSecond, rd32(pair + 4));
  return node;
}

// Exchange sort over the links: the list variable is the first link. For each
// link A, every later node Y is compared with the node at A and swapped into
// A's place when the comparison is positive, so the node finally at A compares
// below no later one. Nodes move; none is copied.
std::uint32_t list_sort(std::uint32_t list_variable, std::uint32_t comparison) {
  for (std::uint32_t a = list_variable; rd32(a) != 0; a = link_after(rd32(a))) {
    for (std::uint32_t b = link_after(rd32(a)); rd32(b) != 0; b = link_after(rd32(b))) {
      const std::uint32_t x = rd32(a);
      const std::uint32_t y = rd32(b);
      if (static_cast<std::int32_t>(game_call_address(comparison, x, y)) <= 0) continue;
      const std::uint32_t after_y = next_of(y);
      if (next_of(x) == y) {
        wr32(a, y);
        set_next(y, x);
        set_next(x, after_y);
        // x's next field now lies behind x, so b moves to y's, which holds x; the loop step then
        // reaches after_y without skipping it. With 3, 1, 2 ascending, the first swap gives 1, 3,
        // 2 and 2 is compared next.
        b = link_after(y);
      } else {
        wr32(a, y);
        set_next(y, next_of(x));
        set_next(x, after_y);
        wr32(b, x);
      }
    }
  }
  return list_variable;
}
