/*
 * Builds a bundle of small bitmaps byte by byte and registers it with the resource fakes under the
 * same name it pokes into guest memory.
 */
#include "tests/game/space/screen9/mode9_bundle.h"

#include "tests/game/support/resource_blob_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kMode9BundleNameAddress = 0x4F794A;
constexpr const char* kMode9BundleName = "M9.BND";

}  // namespace

Bytes mode9_bitmap_bundle() {
  Bytes bundle;
  put_le(bundle, kMode9BundleItems, 2);
  // Offsets count from the bundle's start: with 41 items the first bitmap lies at 2 + 164 = 166,
  // the next 8 bytes on at 174.
  const std::uint32_t first = 2 + 4 * kMode9BundleItems;
  for (std::uint32_t n = 0; n < kMode9BundleItems; ++n) put_le(bundle, first + 8 * n, 4);
  for (std::uint32_t n = 0; n < kMode9BundleItems; ++n) {
    put_le(bundle, 2, 2);
    put_le(bundle, 2, 2);
    const auto letter = static_cast<std::uint8_t>('A' + n % 26);
    bundle.insert(bundle.end(), 4, letter);
  }
  return bundle;
}

void serve_mode9_bundle() {
  poke_text(kMode9BundleNameAddress, kMode9BundleName);
  g_resource_blobs.blobs[kMode9BundleName] = mode9_bitmap_bundle();
}
