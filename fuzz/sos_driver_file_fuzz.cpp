// Driver files: the sound-driver library's device and auxiliary loaders and
// its detection search over one driver file on drive C:. The detection
// images answer every call with 0, so the search reads every image.
// Input: the driver file.
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/scratch_files.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/sosdriver/driver_files.h"
#include "game/sosdriver/hardware_detection.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"

namespace {

// As x86 selectors these pick descriptor table entries 2 and 3 (0x10 >> 3 and 0x18 >> 3), both at
// privilege level 0.
constexpr std::uint16_t kFuzzCodeSelector = 0x10;
constexpr std::uint16_t kFuzzDataSelector = 0x18;
// Guest addresses handed to the detection search as its two outputs, 0x100 bytes apart.
constexpr std::uint32_t kFuzzCapsOut = 0x500000;
constexpr std::uint32_t kFuzzResultOut = 0x500100;

std::uint32_t silent_detection_image() { return 0; }

// Runs one loader and, only if it returns 0, the matching unloader, so a refused file is never
// followed by an unload. The functions arrive as run-time values, which cannot be template
// arguments of game_call, hence the calls by guest address.
void load_and_unload(GameFn load, GameFn unload, std::uint32_t device_id, std::uint32_t code,
                     std::uint32_t data, std::uint32_t handle) {
  // Each table goes in as an offset followed by its selector; the code table takes the data
  // selector too.
  const std::uint32_t loaded = game_call_address(
      guest_address_of(load), device_id, 0u, code, std::uint32_t{kFuzzDataSelector}, data,
      std::uint32_t{kFuzzDataSelector}, handle);
  if (loaded == 0) game_call_address(guest_address_of(unload), 0u);
}

}  // namespace

FUZZ_TARGET(sos_driver_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  // The selectors are loaded after the reset and before the first game call, which is handed the
  // same data selector in its far pointers.
  rt_load_segment(SegmentRegister::cs, kFuzzCodeSelector);
  for (SegmentRegister reg : {SegmentRegister::ds, SegmentRegister::es, SegmentRegister::fs,
                              SegmentRegister::gs, SegmentRegister::ss})
    rt_load_segment(reg, kFuzzDataSelector);
  write_scratch_file(game_cd_folder().parent_path() / "hd" / "DRIVERS.BIN", data, size);
  // The loaders' name and the detection name are set to the same file, so one input serves both
  // paths.
  poke_text(kSosDriverPathPrefix, "C:\\");
  poke_text(kSosDriverFileName, "DRIVERS.BIN");
  poke_text(kSosDetectFileName, "DRIVERS.BIN");
  // Static, so the three replacements are installed on the first input and stay in place for later
  // ones.
  static const ScopedGameFunction images[] = {
      {GameFn::sos_driver_get_caps, &game_function<&silent_detection_image>},
      {GameFn::sos_driver_detect, &game_function<&silent_detection_image>},
      {GameFn::sos_driver_get_env_tables, &game_function<&silent_detection_image>},
  };

  load_and_unload(GameFn::sos_load_driver, GameFn::sos_unload_driver, kSosFirstDeviceId,
                  kSosDeviceCodePointers, kSosDeviceDataPointers, kSosDeviceHandles);
  load_and_unload(GameFn::sos_load_aux_driver, GameFn::sos_unload_aux_driver,
                  kSosFirstAuxiliaryId, kSosAuxiliaryCodePointers, kSosAuxiliaryDataPointers,
                  kSosAuxiliaryHandles);
  // The search and the close run only after an open that returned 0; the close follows whatever
  // the search returns.
  if (game_call<GameFn::sos_detect_open>(0u, 0u) == 0) {
    game_call<GameFn::sos_detect_find_first>(kFuzzCapsOut, std::uint32_t{kFuzzDataSelector},
                                             kFuzzResultOut, std::uint32_t{kFuzzDataSelector});
    game_call<GameFn::sos_detect_close>();
  }
  return 0;
}
