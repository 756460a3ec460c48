// Walks over the game's `ListNode` lists from their first node on.
#pragma once

#include <cstdint>

#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

// Visits the data word of each node from `head` on; the next node is taken
// before the visit, so a visitor that unlinks its node does not end the walk.
template <typename Visit>
void for_each_listed(std::uint32_t head, Visit visit) {
  for (std::uint32_t node = head; node != 0;) {
    const std::uint32_t next = rd32(node + kListNodeNext);
    visit(rd32(node + kListNodeData));
    node = next;
  }
}

// The data of the list's last node, 0 for an empty list.
inline std::uint32_t last_listed(std::uint32_t head) {
  std::uint32_t last = 0;
  for_each_listed(head, [&last](std::uint32_t data) { last = data; });
  return last;
}

// The data of the first node for which `matches` holds, 0 when none does.
template <typename Match>
std::uint32_t first_listed(std::uint32_t head, Match matches) {
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t data = rd32(node + kListNodeData);
    if (matches(data)) return data;
  }
  return 0;
}
