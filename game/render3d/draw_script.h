// The drawing script of a 3D model: a small stack machine over 32-bit integers
// and floats that decides which parts of the model are drawn. The model loader
// runs its load-time program once, the object drawer its draw-time program at
// every drawing; variables live in the model and keep their values between
// runs.
//
// Programs come from model files, so the interpreter trusts nothing in them:
// the operand stack holds at most 200 entries (a push beyond is dropped, a pop
// from the empty stack gives an entry of kind 0 and value 0), negative variable
// slots read 0 and are not written, a part flag outside the run's part limit
// is not written, and a run ends after 10,000 instructions.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// An instruction is 8 bytes: the code (i32) and its operand (an i32, or the
// bits of an f32 for a float immediate). The four push codes are also the
// kinds of the operand stack's entries.
struct DrawScriptCode {
  enum : std::int32_t {
    integer_variable = 2000,  // operand: the slot
    float_variable = 2001,
    integer_immediate = 2100,
    float_immediate = 2101,
    // Pop b, pop a; go on when the comparison holds, else skip one
    // instruction.
    at_least = 2200,
    above = 2201,
    at_most = 2202,
    below = 2203,
    unequal = 2204,
    equal = 2205,
    negate = 2300,
    add = 2301,
    subtract = 2302,
    multiply = 2303,
    divide = 2304,
    assign = 2305,
    hide_parts = 2306,  // operand: how many entries to pop
    jump = 2307,        // operand: instructions from this one
    end = 2308,
  };
};

// One entry of the operand stack, and one pending binding: two 32-bit words.
class DrawScriptEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  // The entry's kind, or the binding's variable slot.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> value() const { return field<std::uint32_t>(4); }
};

// The interpreter's globals.
struct DrawScriptState {
  // Variable values that a draw-time run stores before it starts: pairs of
  // {slot, value}.
  static constexpr std::uint32_t kBindings = 0x660644;
  static constexpr std::int32_t kBindingCapacity = 100;
  static constexpr GuestField<std::int32_t> binding_count{0x5888A8};
  static constexpr std::uint32_t kStack = 0x660964;
  static constexpr std::uint32_t kStackCapacity = 200;
  // The running script's part flags, variable table and program.
  static constexpr GuestField<std::uint32_t> part_flags{0x660FA4};
  static constexpr GuestField<std::uint32_t> variables{0x660FA8};
  static constexpr GuestField<std::uint32_t> program{0x660FAC};

  static constexpr DrawScriptEntry binding(std::uint32_t n) {
    return DrawScriptEntry(kBindings + n * DrawScriptEntry::kBytes);
  }
  static constexpr DrawScriptEntry stack_entry(std::uint32_t n) {
    return DrawScriptEntry(kStack + n * DrawScriptEntry::kBytes);
  }
};

inline constexpr std::uint32_t kDrawScriptInstructionLimit = 10000;

// Runs the script (a `DrawScript` of the model) at load time (mode 0) or
// at draw time (any other mode), which first applies the pending bindings.
// Every run leaves no pending binding.
void run_draw_script(std::uint32_t script, std::int32_t mode);
void clear_draw_script_bindings();
