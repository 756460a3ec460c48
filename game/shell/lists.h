// The game's singly linked lists of `ListNode`s.
//
// A list is the guest address of its first node, 0 when empty. Lists do not
// own their data words; operations that may change the first node return it,
// and the caller stores it back into its list variable. Callbacks are guest
// code addresses.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t list_push(std::uint32_t list, std::uint32_t value);
std::uint32_t list_append(std::uint32_t list, std::uint32_t value);
std::uint32_t list_insert_after(std::uint32_t node, std::uint32_t value);
std::uint32_t list_concat(std::uint32_t list_a, std::uint32_t list_b);
void list_destroy(std::uint32_t list, std::uint32_t callback);
std::uint32_t list_nth(std::uint32_t list, std::int32_t n);
std::uint32_t list_length(std::uint32_t list);
std::int32_t list_index_of(std::uint32_t list, std::uint32_t value);
std::uint32_t list_remove(std::uint32_t list, std::uint32_t value);
std::uint32_t list_find(std::uint32_t list, std::uint32_t value);
std::uint32_t list_scan_until_zero(std::uint32_t list, std::uint32_t argument,
                                   std::uint32_t function);
std::uint32_t list_new_from_pair(std::uint32_t pair);
std::uint32_t list_sort(std::uint32_t list_variable, std::uint32_t comparison);
