/*
 * Replaces the game's selector allocation and release with versions that use the machine's
 * descriptors and log calls and freed selectors in one shared record.
 */
#include "tests/game/support/movie_output_fakes.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/descriptors.h"

DescriptorFakes g_descriptor_fakes;

namespace {

std::uint32_t fake_alloc_selectors(std::uint32_t count, std::uint32_t entries) {
  // Calls count from 1, and the failing one leaves the entries untouched.
  if (++g_descriptor_fakes.calls == g_descriptor_fakes.failing_call) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const DescriptorEntry entry(entries + DescriptorEntry::kBytes * i);
    // Base and size must be set beforehand; the limit is the last valid offset, hence size less
    // one.
    entry.selector().set(allocate_descriptor(entry.base().get(), entry.size().get() - 1));
  }
  return 1;
}

void fake_free_selectors(std::uint32_t count, std::uint32_t entries) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t selector =
        DescriptorEntry(entries + DescriptorEntry::kBytes * i).selector().get();
    // The entry itself keeps its old selector value.
    descriptor_of(selector).present = false;
    g_descriptor_fakes.freed.push_back(selector);
  }
}

constexpr std::array kFakes{
    GameBinding{GameFn::alloc_selectors, &game_function<&fake_alloc_selectors>},
    GameBinding{GameFn::free_selectors, &game_function<&fake_free_selectors>}};

}  // namespace

std::span<const GameBinding> movie_descriptor_fake_bindings() { return kFakes; }
