#include "game/sound/sound_service.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"

namespace {

constexpr std::uint32_t kBusyCursorRefresh = 2;
constexpr std::uint32_t kNoVoiceFormat = 0x4F1940;

// Another entry of the same name sounds: a sounding one drops this start
// (the entry leaves the list, still queued), a looping one holds it back to
// the next pass.
bool held_by_same_name(SoundEntry entry) {
  for (std::uint32_t node = rd32(kActiveSounds); node != 0; node = rd32(node + kListNodeNext)) {
    const SoundEntry other(rd32(node + kListNodeData));
    if (other.address() == entry.address() ||
        static_cast<std::int32_t>(game_call<GameFn::strcmp>(entry.name(), other.name())) != 0)
      continue;
    if (other.state().get() == SoundState::sounding) {
      unlink_active_sound(entry);
      return true;
    }
    if (other.state().get() == SoundState::looping) return true;
  }
  return false;
}

void serve(SoundEntry entry) {
  switch (entry.state().get()) {
    case SoundState::sounding:
    case SoundState::looping:
      if (entry.voice().get() == -1) game_call<GameFn::debug_printf>(kNoVoiceFormat);
      game_call<GameFn::sound_stream_refill>(entry.address());
      break;
    case SoundState::queued:
      if (!held_by_same_name(entry))
        game_call<GameFn::sound_start_voice>(entry.address(),
                                             static_cast<std::uint32_t>(SoundState::sounding));
      break;
    case SoundState::queued_looping:
      game_call<GameFn::sound_start_voice>(entry.address(),
                                           static_cast<std::uint32_t>(SoundState::looping));
      break;
    default:
      break;
  }
}

// Holds the service's re-entry flag for one walk.
class ServiceWalk {
 public:
  ServiceWalk() { wr32(kSoundServiceBusy, 1); }
  ~ServiceWalk() { wr32(kSoundServiceBusy, 0); }
  ServiceWalk(const ServiceWalk&) = delete;
  ServiceWalk& operator=(const ServiceWalk&) = delete;
};

}  // namespace

void sound_service() {
  const KeptCpuState kept;
  if (rd32(kSoundServiceBusy) != 0) return;
  game_call<GameFn::set_busy_cursor>(kBusyCursorRefresh);
  if (rd32(kActiveSounds) == 0) return;
  const ServiceWalk walk;
  // The next node is read first: serving an entry may take it off the list.
  // A node that serving took away holds no entry and ends the walk.
  for (std::uint32_t node = rd32(kActiveSounds); node != 0;) {
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t entry = rd32(node + kListNodeData);
    if (entry != 0) serve(SoundEntry(entry));
    node = next;
  }
}
