/*
 * Writes log lines about the camera, the ships, messages and warps when the game reaches the
 * hooked functions. Each hook also hands on to its game function, whether or not it logs: the
 * camera hook does so before logging, the others after. Environment variables switch the logs on,
 * and their cached answers share g_diagnostic_entries with the count of camera records.
 */
#include "runtime/host/diagnostic_entries.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/records/ship_records.h"
#include "game/records/space_camera.h"
#include "runtime/host/named_entry.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

DiagnosticEntryState g_diagnostic_entries;

namespace {

constexpr std::uint32_t kMessageCharacters = 63;

// The environment is asked once, at the first use; a later change of the variable has no effect
// while the cached answer stands.
bool switched_on(std::optional<bool>& cached, const char* variable) {
  if (!cached) cached = env_is_set(variable);
  return *cached;
}

bool camera_log() { return switched_on(g_diagnostic_entries.camera_log, "MX_CAMLOG"); }
bool message_log() { return switched_on(g_diagnostic_entries.message_log, "MX_MSGLOG"); }

// The loggers follow only pointers into the game's part of guest memory.
constexpr bool is_valid_pointer(std::uint32_t address) { return address - 1 < 0x0FFFFFFFu; }


__attribute__((format(printf, 2, 3))) void append(std::string& line, const char* format, ...) {
  char piece[256];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the whole text needs, not what it stored: a piece of 300
  // characters is cut to the 255 in the buffer. A negative result means an error and adds nothing.
  if (length > 0) line.append(piece, std::min(static_cast<std::size_t>(length), sizeof piece - 1));
}

void append_position(std::string& line, const Vec3f& position) {
  append(line, " p=%.2f,%.2f,%.2f", position.x().get(), position.y().get(), position.z().get());
}

void append_angles(std::string& line, const char* label, const AngleTriple& angles) {
  append(line, " %s=%u,%u,%u", label, angles.angle(0).get(), angles.angle(1).get(),
         angles.angle(2).get());
}

void append_subject(std::string& line, std::uint32_t subject) {
  // An address of 0 fails the check too, because 0 - 1 wraps to the highest value. The line then
  // simply ends with the parts gathered so far.
  if (!is_valid_pointer(subject)) return;
  const ShipRecord ship(subject);
  append(line, " subj=%08x", subject);
  append_position(line, ship.position());
  append_angles(line, "a", ship.angles());
  const std::uint32_t target = ship.target().get();
  if (!is_valid_pointer(target)) return;
  append(line, " tgt=%08x", target);
  append_position(line, ShipRecord(target).position());
}

void log_camera(const SpaceCamera& camera) {
  const std::uint32_t shot_address = camera.shot().get();
  const bool has_shot = is_valid_pointer(shot_address);
  // Built even for an address that is not valid, so its fields may be read only under has_shot.
  const CameraShot shot(shot_address);
  const Vec3f position = camera.position();
  std::string line;
  append(line, "cam t=%u fn=%08x", game_clock(), has_shot ? shot.routine().get() : 0);
  append_angles(line, "ang", camera.view_angles());
  append(line, " pos=%.1f,%.1f,%.1f", position.x().get(), position.y().get(), position.z().get());
  if (has_shot) append_subject(line, shot.subject().get());
  rt_log_printf("%s\n", line.c_str());
}

void log_ships(const ShipList& list) {
  std::string line;
  append(line, "ships t=%u", game_clock());
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::uint32_t address = list.ship(index).get();
    // A skipped entry leaves a gap in the printed numbers, so each number remains the ship's place
    // in the list.
    if (!is_valid_pointer(address)) continue;
    const AngleTriple angles = ShipRecord(address).angles();
    append(line, " %u:%08x:%u,%u,%u", index, address, angles.angle(0).get(),
           angles.angle(1).get(), angles.angle(2).get());
  }
  rt_log_printf("%s\n", line.c_str());
}

// The message text as far as its first control character, cut to 63
// characters; empty when its address is not valid.
std::string message_text(std::uint32_t address) {
  std::string text;
  if (!is_valid_pointer(address)) return text;
  for (std::uint32_t i = 0; i < kMessageCharacters; ++i) {
    const std::uint8_t c = rd8(address + i);
    // The zero that ends a string stops the loop here as well. Bytes from 128 up are kept, since c
    // is unsigned.
    if (c < 32) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

}  // namespace

void rt_hook_dbg_camera() {
  // The camera and ship pointers are read after this call, so the log shows what they hold once it
  // has returned.
  continue_into_game_function("N_dbg_camera");
  DiagnosticEntryState& state = g_diagnostic_entries;
  const std::uint32_t camera = kSpaceCameraPointer.get();
  // The budget is tested before it is spent: calls with the log off or without a valid camera use
  // up none of it.
  if (!camera_log() || state.camera_records >= kCameraRecordBudget || !is_valid_pointer(camera))
    return;
  ++state.camera_records;
  log_camera(SpaceCamera(camera));
  // The ships line belongs to the camera record and costs no budget of its own.
  const std::uint32_t ships = kShipListPointer.get();
  if (is_valid_pointer(ships)) log_ships(ShipList(ships));
}

// The arguments are read before the hand-over to the game function, and only when the log is on.
void rt_hook_dbg_msg() {
  if (message_log()) {
    const std::uint32_t panel = replacement_argument(1);
    const std::string text = message_text(replacement_argument(2));
    rt_log_printf("msg t=%u panel=%u '%s'\n", game_clock(), panel, text.c_str());
  }
  continue_into_game_function("N_dbg_msg");
}

// Both warp hooks obey the message switch, MX_MSGLOG, and have none of their own.
void rt_hook_dbg_warp() {
  if (message_log())
    rt_log_printf("warp1 t=%u ship=%08x fb74=%u\n", game_clock(), replacement_argument(1),
                  kFirstCodeWordTyped.get());
  continue_into_game_function("N_dbg_warp");
}

void rt_hook_dbg_warp2() {
  if (message_log())
    rt_log_printf("warp2 t=%u ship=%08x\n", game_clock(), replacement_argument(1));
  continue_into_game_function("N_dbg_warp2");
}
