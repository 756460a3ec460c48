// The table through which every game function is reached, by direct calls and
// by calls through the guest-to-host map alike. Each entry starts as a stop
// that names the function; binding installs the built functions, and a test
// may put a fake in any entry for its own duration. A fake holds its entry
// through any binding and unbinding made while it lives (the program runner
// binds every built function when it starts the program); what was bound
// meanwhile runs there once the fake goes.
//
// A game function is entered in one of two ways. The register entry takes the
// guest stack pointer as it stands after the caller's pushes and hands back
// the stack pointer after the return and eax: the caller keeps esp in a
// register across the call instead of passing it through the CPU record, and
// the callee makes the record right before anything else can look at it. The
// record entry runs on `g_cpu` alone (esp and eax in the record): the runtime
// enters game code so, and a native function written for the record (a test's
// recording fake, a stop) is entered only so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "game/registry/entered_entries.h"
#include "game/registry/registry.h"
#include "runtime/machine/cpu_state.h"

// What a register entry hands back: esp after its return, and eax, each a
// 32-bit value. Each is held in 64 bits, so that the pair comes back in two
// registers (rax and rdx) instead of packed into one by the callee and
// unpacked by the caller, a saving that every call makes.
struct GameCallResult {
  std::uint64_t esp;
  std::uint64_t eax;
};

// A register entry: the callee's registry entry (one body can serve several)
// and esp, which points at the return address the caller pushed.
using GameEntry = GameCallResult (*)(GameFn self, std::uint32_t esp);

// A record entry: esp and eax are those of `g_cpu`.
using RecordEntry = void (*)(GameFn self);

// Both entries of one adapted game function; the adapters are constants of
// this type, and `&adapter<...>` names the function in bindings and fakes.
struct GameFunctionAdapter {
  GameEntry entry;
  RecordEntry record;
};

// Checked builds (debug and sanitizer trees) have the caller store esp in the
// CPU record before it enters a game function, and every register entry
// checks that the esp it is handed is the record's; elsewhere the callee
// alone stores it.
#if defined(MERIX_CHECKED_CALLS) || !defined(NDEBUG)
inline constexpr bool kCheckedCalls = true;
#else
inline constexpr bool kCheckedCalls = false;
#endif

[[noreturn]] void fail_entered_off_the_record(std::uint32_t esp);

// The first step of every register entry: the CPU record takes esp, so that
// the body and anything it reaches (interrupts from the poll, computed jumps,
// GuestFrames, fatal errors) see the stack as it is.
inline void take_stack(std::uint32_t esp) {
  if constexpr (kCheckedCalls) {
    if (g_cpu.esp != esp) fail_entered_off_the_record(esp);
  }
  g_cpu.esp = esp;
}

namespace game_table {
// The register entry of a function written for the record: passes esp and
// eax through `g_cpu` around the record entry bound at `self`.
GameCallResult enter_through_record(GameFn self, std::uint32_t esp);
}  // namespace game_table

// A native game function as the table holds it: an adapted function, or a
// native function written for the record (any `void (GameFn)`). Called with
// its registry entry, it runs on `g_cpu` as a record entry does.
class HostFunction {
 public:
  constexpr HostFunction() = default;
  constexpr HostFunction(std::nullptr_t) {}
  constexpr HostFunction(const GameFunctionAdapter* adapter)
      : entry_(adapter->entry), record_(adapter->record) {}
  constexpr HostFunction(RecordEntry on_record)
      : entry_(&game_table::enter_through_record), record_(on_record) {}
  // A lambda without captures written for the record.
  template <typename Function>
    requires(std::is_convertible_v<Function, RecordEntry> &&
             !std::is_same_v<std::decay_t<Function>, RecordEntry> &&
             !std::is_null_pointer_v<Function>)
  constexpr HostFunction(Function function) : HostFunction(static_cast<RecordEntry>(function)) {}

  void operator()(GameFn self) const { record_(self); }
  friend bool operator==(const HostFunction&, const HostFunction&) = default;

  GameEntry entry() const { return entry_; }
  RecordEntry record() const { return record_; }

 private:
  GameEntry entry_ = nullptr;
  RecordEntry record_ = nullptr;
};

struct GameBinding {
  GameFn function;
  HostFunction host;
};

namespace game_table {
// What runs in each entry now.
extern std::array<HostFunction, kGameFunctionCount> g_running;
}  // namespace game_table

// Enters the function that the table holds for `fn` with esp in a register
// (every entry of a game function passes here, whichever way it is reached);
// the binding is read at every call, so a fake or a new binding takes effect
// at once.
inline GameCallResult call_game_function(GameFn fn, std::uint32_t esp) {
  mark_entry_entered(fn);
  return game_table::g_running[static_cast<std::size_t>(fn)].entry()(fn, esp);
}

// Runs the function that the table holds for `fn` on the CPU record.
inline void enter_game_function(GameFn fn) { g_cpu.esp = call_game_function(fn, g_cpu.esp).esp; }

HostFunction game_function_entry(GameFn fn);

// Installs one subsystem's bindings.
void install_game_bindings(std::span<const GameBinding> bindings);

// Puts every entry back to its not-built stop.
void unbind_game_functions();

// Replaces one entry for the lifetime of the object. Of several fakes of one
// entry the newest runs, whatever order the others go in.
class ScopedGameFunction {
 public:
  ScopedGameFunction(GameFn fn, HostFunction fake);
  ~ScopedGameFunction();
  ScopedGameFunction(const ScopedGameFunction&) = delete;
  ScopedGameFunction& operator=(const ScopedGameFunction&) = delete;

  HostFunction replacement() const { return replacement_; }

 private:
  GameFn fn_;
  HostFunction replacement_;
};
