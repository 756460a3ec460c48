// Object references: finding a loaded object by id, resolving a reference
// (which loads the object on first use) and the queries of the objects' flag
// words.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The loaded record of `id`, or 0; never loads.
std::uint32_t object_find(std::uint32_t id);
// The record of `ref`, loaded when it is not; 0 for a reference that names
// no object (negative, above kLastObjectId, or the acting object's 16).
std::uint32_t object_resolve(std::int32_t ref);
// 1 in al when the resolved object's flag word shares a bit with `mask`; 0
// also for a reference that does not resolve.
std::uint8_t object_test_flags(std::int32_t ref, std::uint32_t mask);
// 1 when the object's flag word shares a bit with `mask`; an object that was
// not loaded before is not loaded after.
std::int32_t object_peek_flags(std::uint32_t id, std::uint32_t mask);
// 1 in al when any loaded object's flag word shares a bit with `mask`.
std::uint8_t objects_any_flag(std::uint32_t mask);
// A new blank record of `id` that belongs to the caller (on no list), or 0
// when an object with that id is loaded.
std::uint32_t object_create_blank(std::uint32_t id);
