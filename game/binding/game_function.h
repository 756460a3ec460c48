// The call protocol between game functions.
//
// A game function is an ordinary C++ function with typed parameters; the
// adapter `game_function<Body>` makes it a game function that takes its
// arguments from the guest stack (first argument at the lowest address, right
// above the return frame), checks its return address and puts its result in
// eax. The caller side is one expression, `game_call<GameFn::name>(args...)`,
// which pushes the arguments and the return address, enters the callee through
// the function table and pops the arguments again. Between the two, esp and
// eax travel in host registers (see function_table.h); the CPU record holds
// them again before anything else can look.
//
// A near call's return address is the calling game function's own entry
// address unless the caller names another (`game_call_returning_to`); it
// names the caller in a backtrace.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/machine/function_table.h"
#include "runtime/machine/running_game_functions.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

// What the return instruction of a game function removes from the guest stack.
enum class ReturnFrame {
  near_call,  // the return address (4 bytes); checked against the expected one
  far_call,   // return address and cs (8 bytes): the sound driver's callbacks
  interrupt,  // return address, cs and flags (12 bytes), left by IRET
};

// Leaves the running game function through a computed jump: the function
// entered at `target` inherits the expected return address and returns for
// both. The body returns at once afterwards (its value is not used) and must
// have released its GuestFrames first.
void leave_by_jump(std::uint32_t target);

// Calls an interrupt handler as if it had been interrupted: pushes the flags,
// cs and the running function's entry address as an interrupt frame and far
// calls `handler`, which takes the frame off with its IRET. A runtime default
// handler (0xFFF00000 + vector) does the runtime's work for that vector; an
// address that the map does not bind is fatal.
void call_interrupt_handler(std::uint32_t handler);

// The last parameter of a body that takes a variable argument list: the
// guest address of the first argument after the fixed ones, as a guest
// va_list holds it. Callers simply pass the extra arguments.
struct GuestVarArgs {
  std::uint32_t address;
};

// A structure passed by value: the caller copies its `Words` 32-bit words
// onto the guest stack as one argument, and the callee reads them from there.
template <std::uint32_t Words>
struct GuestByValue {
  static constexpr std::uint32_t kWords = Words;
  std::array<std::uint32_t, Words> words;
};

// A floating-point result, returned on the x87 register stack in ST(0) as the
// DOS program's run-time library returns its doubles; eax stays as it was.
struct X87Result {
  long double value;
};

// The x87 register stack of `g_cpu`: push makes the value ST(0), pop takes
// ST(0) off.
inline void x87_push(long double value) {
  g_cpu.top = (g_cpu.top - 1) & 7;
  g_cpu.st[g_cpu.top] = value;
}
inline long double x87_pop() {
  const long double value = g_cpu.st[g_cpu.top & 7];
  g_cpu.top = (g_cpu.top + 1) & 7;
  return value;
}
inline long double& x87_st0() { return g_cpu.st[g_cpu.top & 7]; }

namespace game_protocol {

template <typename T>
concept StackWord = std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, float>;
template <typename T>
concept StackDoubleWord = std::is_same_v<T, double>;
template <typename T>
concept StackVarArgs = std::is_same_v<T, GuestVarArgs>;
template <typename T>
concept StackByValue = std::is_same_v<T, GuestByValue<T::kWords>>;
template <typename T>
concept StackArgument = StackWord<T> || StackDoubleWord<T> || StackVarArgs<T> || StackByValue<T>;

template <StackArgument T>
constexpr std::uint32_t words_of() {
  if constexpr (StackByValue<T>) {
    return T::kWords;
  } else {
    return StackVarArgs<T> ? 0 : StackDoubleWord<T> ? 2 : 1;
  }
}

template <StackArgument T>
T read_argument(std::uint32_t address) {
  if constexpr (StackVarArgs<T>) {
    return GuestVarArgs{address};
  } else if constexpr (StackByValue<T>) {
    T value;
    for (std::uint32_t i = 0; i < T::kWords; ++i) value.words[i] = rd32(address + 4 * i);
    return value;
  } else if constexpr (StackDoubleWord<T> || std::is_same_v<T, float>) {
    return guest_read<T>(address);
  } else {
    return static_cast<T>(rd32(address));
  }
}

template <StackArgument T>
void write_argument(std::uint32_t address, T value) {
  static_assert(!StackVarArgs<T>, "a caller passes the variable arguments themselves");
  if constexpr (StackByValue<T>) {
    for (std::uint32_t i = 0; i < T::kWords; ++i) wr32(address + 4 * i, value.words[i]);
  } else if constexpr (StackDoubleWord<T> || std::is_same_v<T, float>) {
    guest_write<T>(address, value);
  } else {
    wr32(address, static_cast<std::uint32_t>(value));
  }
}

template <typename... Args>
constexpr std::uint32_t words_of_all() {
  return (0 + ... + words_of<Args>());
}

// Byte offset of argument I from the first argument.
template <std::size_t I, typename... Args>
constexpr std::uint32_t offset_of() {
  constexpr std::uint32_t words[] = {words_of<Args>()..., 0};
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < I; ++i) offset += 4 * words[i];
  return offset;
}

template <typename F>
struct Signature;
template <typename R, typename... Args>
struct Signature<R (*)(Args...)> {
  using Result = R;
  using Arguments = std::tuple<std::decay_t<Args>...>;
};

template <typename Tuple, std::size_t... I>
Tuple read_arguments([[maybe_unused]] std::uint32_t address, std::index_sequence<I...>) {
  return Tuple{read_argument<std::tuple_element_t<I, Tuple>>(
      address + offset_of<I, std::tuple_element_t<I, Tuple>...>())...};
}

template <typename... Args, std::size_t... I>
void write_arguments([[maybe_unused]] std::uint32_t address, std::index_sequence<I...>,
                     Args... args) {
  (write_argument(address + offset_of<I, Args...>(), args), ...);
}

// The result as the guest sees it: an 8- or 16-bit result replaces al or ax
// and leaves the rest of eax as it was. Gives eax back.
template <typename R>
std::uint32_t store_result(R value) {
  static_assert(std::is_integral_v<R> || std::is_enum_v<R> || std::is_same_v<R, X87Result>,
                "game functions return integers in eax or an X87Result in ST(0)");
  if constexpr (std::is_same_v<R, X87Result>) {
    x87_push(value.value);
  } else if constexpr (sizeof(R) == 1) {
    set_low_byte(g_cpu.eax, static_cast<std::uint8_t>(value));
  } else if constexpr (sizeof(R) == 2) {
    set_low_word(g_cpu.eax, static_cast<std::uint16_t>(value));
  } else {
    static_assert(sizeof(R) == 4, "results wider than 32 bits do not fit eax");
    const auto eax = static_cast<std::uint32_t>(value);
    g_cpu.eax = eax;
    return eax;
  }
  return g_cpu.eax;
}

constexpr std::uint32_t return_frame_bytes(ReturnFrame frame) {
  switch (frame) {
    case ReturnFrame::near_call: return 4;
    case ReturnFrame::far_call: return 8;
    case ReturnFrame::interrupt: break;
  }
  return 12;
}

// The frame of a game function entered at `self`.
inline GameFunctionFrame frame_for(GameFn self, std::uint32_t expected_return) {
  return {self, guest_address_of(self), expected_return, false, g_current_game_function};
}

// Makes `frame` the running game function for its lifetime.
class RunningFunction {
 public:
  explicit RunningFunction(GameFunctionFrame& frame) : frame_(frame) {
    g_current_game_function = &frame_;
  }
  ~RunningFunction() { g_current_game_function = frame_.outer; }
  RunningFunction(const RunningFunction&) = delete;
  RunningFunction& operator=(const RunningFunction&) = delete;

 private:
  GameFunctionFrame& frame_;
};

// Entry of a game function whose return address is at `esp`: the expected
// return address is the pending one handed on by a computed jump, else the
// one on the stack.
inline std::uint32_t take_expected_return(std::uint32_t esp) {
  const std::uint32_t pending = g_pending_return;
  if (pending == 0) [[likely]]
    return rd32(esp);
  g_pending_return = 0;
  return pending;
}

// What a game function hands back when the record already holds it: after a
// computed jump or a far return, which run on the record.
inline GameCallResult result_on_record() { return {g_cpu.esp, g_cpu.eax}; }

// A near return from `esp` whose popped address is not the expected one:
// execution continues at the popped address.
GameCallResult continue_at_popped_return(const GameFunctionFrame& frame, std::uint32_t popped,
                                         std::uint32_t esp);

// The far return or IRET of a handler that the runtime called.
GameCallResult finish_far_return(ReturnFrame kind);

// The return instruction of a game function that leaves `eax`: the stack as
// the body left it in the record (a body may move esp), the return address
// checked against the expected one.
template <ReturnFrame Kind>
[[gnu::always_inline]] inline GameCallResult finish_return(const GameFunctionFrame& frame,
                                                           std::uint32_t eax) {
  if constexpr (Kind == ReturnFrame::near_call) {
    const std::uint32_t esp = g_cpu.esp;
    const std::uint32_t popped = rd32(esp);
    if (popped == frame.expected_return) [[likely]]
      return {esp + 4, eax};
    return continue_at_popped_return(frame, popped, esp);
  } else {
    return finish_far_return(Kind);
  }
}

// The record entry of a register entry: esp from the CPU record and back.
template <GameEntry Entry>
void enter_on_record(GameFn self) {
  g_cpu.esp = Entry(self, g_cpu.esp).esp;
}

template <GameEntry Entry>
inline constexpr GameFunctionAdapter adapter_of{Entry, &enter_on_record<Entry>};

// The register entry of `Body`, with its arguments from the guest stack.
template <auto Body, ReturnFrame Frame>
GameCallResult run_game_function(GameFn self, std::uint32_t esp) {
  using Sig = Signature<decltype(Body)>;
  using Arguments = typename Sig::Arguments;
  take_stack(esp);
  GameFunctionFrame frame = frame_for(self, take_expected_return(esp));
  RunningFunction running(frame);
  Arguments arguments = read_arguments<Arguments>(
      esp + return_frame_bytes(Frame), std::make_index_sequence<std::tuple_size_v<Arguments>>{});
  if constexpr (std::is_void_v<typename Sig::Result>) {
    std::apply(Body, arguments);
    if (frame.left_by_jump) return result_on_record();
    return finish_return<Frame>(frame, g_cpu.eax);
  } else {
    auto result = std::apply(Body, arguments);
    if (frame.left_by_jump) return result_on_record();
    return finish_return<Frame>(frame, store_result(result));
  }
}

// Pushes the arguments and the return address and enters the callee through
// `enter`, which takes esp and hands back esp after the return and eax; pops
// the arguments again. esp stays in registers across the call: the callee puts
// it in the record, and the caller stores the popped esp back.
template <typename Enter, typename... Args>
std::uint32_t push_and_call(std::uint32_t return_address, Enter enter, Args... args) {
  constexpr std::uint32_t bytes = 4 * words_of_all<Args...>();
  const std::uint32_t return_slot = g_cpu.esp - bytes - 4;
  write_arguments(return_slot + 4, std::index_sequence_for<Args...>{}, args...);
  wr32(return_slot, return_address);
  if constexpr (kCheckedCalls) g_cpu.esp = return_slot;
  const GameCallResult result = enter(return_slot);
  g_cpu.esp = result.esp + bytes;
  return result.eax;
}

}  // namespace game_protocol

// The adapter: `&game_function<Body>` is the game function running `Body`
// with its arguments from the guest stack.
template <auto Body, ReturnFrame Frame = ReturnFrame::near_call>
inline constexpr GameFunctionAdapter game_function =
    game_protocol::adapter_of<&game_protocol::run_game_function<Body, Frame>>;

// Calls a game function directly.
template <GameFn Callee, typename... Args>
std::uint32_t game_call_returning_to(std::uint32_t return_address, Args... args) {
  static_assert(!is_hooked_game_function(Callee),
                "a named entry point is called with game_call_named_entry");
  return game_protocol::push_and_call(
      return_address, [](std::uint32_t esp) { return call_game_function(Callee, esp); },
      args...);
}

template <GameFn Callee, typename... Args>
std::uint32_t game_call(Args... args) {
  return game_call_returning_to<Callee>(current_caller_address(), args...);
}

// Calls a game function that returns its result in ST(0) and takes it off the
// x87 stack.
template <GameFn Callee, typename... Args>
long double game_call_x87(Args... args) {
  game_call<Callee>(args...);
  return x87_pop();
}

// The same from a call instruction whose guest return address is known:
// `site`, the guest address of the instruction itself, names it in the fatal
// message when nothing is bound at `target`.
template <typename... Args>
std::uint32_t game_call_address_from(std::uint32_t site, std::uint32_t return_address,
                                     std::uint32_t target, Args... args) {
  return game_protocol::push_and_call(
      return_address,
      [target, site](std::uint32_t esp) { return rt_call_indirect_with(target, site, esp); },
      args...);
}

// Calls the game code at a guest address (a callback, a table of handlers)
// through the guest-to-host map.
template <typename... Args>
std::uint32_t game_call_address(std::uint32_t target, Args... args) {
  const std::uint32_t caller = current_caller_address();
  return game_call_address_from(caller, caller, target, args...);
}

// Calls the game function of registry entry `callee`, found at run time: a
// computed call resolved once through the map and then made many times
// (per block of a frame) without a map search; a fake of the entry is seen.
template <typename... Args>
std::uint32_t game_call_entry(GameFn callee, Args... args) {
  return game_protocol::push_and_call(
      current_caller_address(),
      [callee](std::uint32_t esp) { return call_game_function(callee, esp); }, args...);
}

// Calls a named entry point as the game's code reaches it: through the map at
// its guest address, where the runtime's replacement is bound, which runs the
// game's own function in its turn.
template <GameFn NamedEntry, typename... Args>
std::uint32_t game_call_named_entry(Args... args) {
  static_assert(is_hooked_game_function(NamedEntry), "only a named entry point is called so");
  return game_call_address(game_function_info(NamedEntry).guest_address, args...);
}

// Locals whose guest address is handed on: lowers esp for its lifetime.
class GuestFrame {
 public:
  explicit GuestFrame(std::uint32_t bytes)
      : saved_esp_(g_cpu.esp), address_(saved_esp_ - ((bytes + 3) & ~3u)) {
    g_cpu.esp = address_;
  }
  ~GuestFrame() { g_cpu.esp = saved_esp_; }
  GuestFrame(const GuestFrame&) = delete;
  GuestFrame& operator=(const GuestFrame&) = delete;

  std::uint32_t address() const { return address_; }

 private:
  std::uint32_t saved_esp_;
  std::uint32_t address_;
};

// One case of a computed jump through a table in the loaded image.
template <typename Body>
struct GuestCase {
  std::uint32_t address;
  Body body;
};

template <typename Body>
GuestCase<Body> guest_case(std::uint32_t address, Body body) {
  return {address, std::move(body)};
}

// Runs the case whose guest address the table entry holds; an address that
// no case knows leaves the function through the jump dispatcher.
template <typename... Cases>
void guest_switch(std::uint32_t case_address, Cases... cases) {
  const bool matched =
      ((case_address == cases.address ? (cases.body(), true) : false) || ...);
  if (!matched) leave_by_jump(case_address);
}
