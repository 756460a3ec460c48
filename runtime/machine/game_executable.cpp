/*
 * Decides whether a loaded image can be run as the game by checking address ranges against its
 * objects. The image's objects are first listed as half-open ranges; then the entry, the
 * registry's code range and the game's data range are checked in that order, and the first that is
 * not covered gives the text returned.
 */
#include "runtime/machine/game_executable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/registry/registry.h"

namespace {

struct ImageObject {
  std::uint32_t base;
  // In 64 bits, so that an object ending at 4 GB does not wrap to 0.
  std::uint64_t end;
  bool executable;
};

std::vector<ImageObject> image_objects(const LeLoadResult& image) {
  const std::size_t count = std::min<std::size_t>(image.object_count, kLeMaxPlacedObjects);
  std::vector<ImageObject> objects;
  for (std::size_t i = 0; i < count; ++i)
    objects.push_back({image.bases[i], std::uint64_t{image.bases[i]} + image.sizes[i],
                       (image.flags[i] & kLeExecutableObject) != 0});
  return objects;
}

// Whether the objects (only executable ones when asked) together hold every
// address of the range.
bool covered(const std::vector<ImageObject>& objects, GuestRange range, bool code_only) {
  // Walks upward, jumping to the end of an object that holds `next`, so objects may come in any
  // order and a gap fails. With objects 10000h-50000h and 50000h-90000h, the range 20000h-60000h
  // steps from 20000h to 50000h to 90000h and is covered.
  std::uint64_t next = range.begin;
  while (next < range.end) {
    const auto holder = std::find_if(objects.begin(), objects.end(), [&](const ImageObject& o) {
      return (o.executable || !code_only) && o.base <= next && next < o.end;
    });
    if (holder == objects.end()) return false;
    next = holder->end;
  }
  return true;
}

// "00410003 to 004e8859": the range's first and last address.
std::string range_text(GuestRange range) {
  char text[32];
  std::snprintf(text, sizeof text, "%08x to %08x", range.begin,
                static_cast<std::uint32_t>(range.end - 1));
  return text;
}

}  // namespace

GuestRange game_code_range() {
  // Takes the first and last rows as the bounds, which relies on kGuestMap being sorted by guest
  // address.
  return {kGuestMap[0].guest_address,
          std::uint64_t{kGuestMap[kGuestMapCount - 1].guest_address} + 1};
}

std::string game_executable_fault(const LeLoadResult& image) {
  const std::vector<ImageObject> objects = image_objects(image);
  // The entry is checked as a range of one byte, which must lie in an executable object.
  if (!covered(objects, {image.entry, std::uint64_t{image.entry} + 1}, true)) {
    char text[64];
    std::snprintf(text, sizeof text, "its entry %08x is not in its code", image.entry);
    return text;
  }
  if (!covered(objects, game_code_range(), true))
    return "its code does not cover " + range_text(game_code_range()) +
           ", where the game's functions are";
  // Data may lie in any object, executable or not.
  if (!covered(objects, {kGameDataBegin, kGameDataEnd}, false))
    return "its objects do not cover " + range_text({kGameDataBegin, kGameDataEnd}) +
           ", where the game's data is";
  return {};
}
