// The library's construction and destruction of arrays of class objects. A
// caller names the element type by the guest address of the compiler's type
// data for it; the library knows these types natively:
//   0x442D20  the 4-byte point: constructed by `point_clear`, nothing to destroy
//   0x4508D0  a 32-byte record of eight points, each constructed as above
//   0x4508EC  the world map's 32-byte item: every byte 0, then its place
//             reference constructed by `place_ref_construct`
// Any other address stops the program.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kPointArrayType = 0x442D20;
inline constexpr std::uint32_t kPointOctetArrayType = 0x4508D0;
inline constexpr std::uint32_t kMapItemArrayType = 0x4508EC;

// cxx_array_construct(array, count, type): constructs `count` elements from
// the first on; the result is the array.
std::uint32_t crt_array_construct(std::uint32_t array, std::uint32_t count, std::uint32_t type);
// cxx_array_apply(array, count, type): the same, as a record's constructor
// runs it on an array member.
std::uint32_t crt_array_apply(std::uint32_t array, std::uint32_t count, std::uint32_t type);
// cxx_array_destroy(array, type): destroys the elements of a heap array whose
// element count is the 32-bit word in front of it; the result is the block
// (the address of that count), to be freed by the caller. An array of 0
// gives 0.
std::uint32_t crt_array_destroy(std::uint32_t array, std::uint32_t type);
