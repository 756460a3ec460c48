// The pool from which every list node comes.
//
// Nodes are carved from 8224-byte chunks obtained with `mem_alloc`. A chunk
// holds 512 blocks of 16 bytes (a tag word, then the 12-byte `ListNode`) and a
// header behind them. The chunks form a doubly linked chain in the order they
// were made; the guest global `kCurrentNodeChunk` names the chunk nodes are
// handed out from (0: no pool). Only blocks 0 to 492 are ever handed out.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCurrentNodeChunk = 0x60FB8C;

inline constexpr std::uint32_t kNodeBlockFreeTag = 0x52464545;
inline constexpr std::uint32_t kNodeBlockInUseTag = 0x53554445;

// `ListNode`: three words; the pool hands out the address of the data word.
inline constexpr std::uint32_t kListNodeData = 0;
inline constexpr std::uint32_t kListNodeSecond = 4;  // set only by `list_new_from_pair`
inline constexpr std::uint32_t kListNodeNext = 8;

// Game functions (arguments and results as the guest sees them).
std::uint32_t alloc_list_node();
void free_list_node(std::uint32_t node);
std::uint32_t grow_node_pool();
std::uint32_t refill_node_pool();
void free_node_pool();
void check_node_pool();
