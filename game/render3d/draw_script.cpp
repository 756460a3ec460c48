/*
 * Interprets the small programs that set a model's variables and mark its parts as hidden, reading
 * 8-byte instructions straight from guest memory. `run_draw_script` copies the record's addresses
 * into `DrawScriptState`, builds a `DrawScriptRun` on them, stores the pending bindings first when
 * the mode is not 0, and then runs the chosen program. Push instructions place kind and value
 * pairs on a stack in guest memory, and the other operations pop them or change the top one. A run
 * leaves its results in the variable table and in the part flag bytes, not in a return value.
 */
#include "game/render3d/draw_script.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <optional>

#include "game/binding/game_function.h"
#include "game/pictures/draw_script_part_limit.h"
#include "game/pictures/model_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kScriptInstructionBytes = 8;
constexpr std::uint32_t kFloatSignBit = 0x80000000;

// Host copy of a stack entry. For the two variable kinds `value` is a slot number; for the
// immediates it is the number's own 32 bits.
struct ScriptOperand {
  std::int32_t kind;
  std::uint32_t value;
};

enum class OperandType { integer, floating, other };

// The arithmetic an instruction does is chosen by the kind of its first
// operand.
OperandType operand_type(std::int32_t kind) {
  switch (kind) {
    case DrawScriptCode::integer_variable:
    case DrawScriptCode::integer_immediate:
      return OperandType::integer;
    case DrawScriptCode::float_variable:
    case DrawScriptCode::float_immediate:
      return OperandType::floating;
    default:
      return OperandType::other;
  }
}

// `other` would come out as the float kind here, so `compare` and `compute` turn it away before
// they fetch operands.
std::int32_t variable_kind_of(OperandType type) {
  return type == OperandType::integer ? DrawScriptCode::integer_variable
                                      : DrawScriptCode::float_variable;
}

bool is_variable(std::int32_t kind) {
  return kind == DrawScriptCode::integer_variable || kind == DrawScriptCode::float_variable;
}

long double float_of(std::uint32_t bits) { return float_from_result(bits); }

// Integers ordered the way the comparison of floats orders them.
X87Order integer_order(std::int32_t a, std::int32_t b) {
  return a > b ? X87Order::greater : a < b ? X87Order::less : X87Order::equal;
}

// Whether comparison `code` holds for the order of a and b. An unordered
// pair counts as both less and equal.
bool comparison_holds(std::int32_t code, X87Order order) {
  // The order is tested as separate bits because an unordered pair sets both. With a NaN operand
  // `at_most`, `below` and `equal` therefore hold, while `at_least`, `above` and `unequal` do not.
  const auto bits = static_cast<std::uint16_t>(order);
  const bool less = (bits & static_cast<std::uint16_t>(X87Order::less)) != 0;
  const bool equal = (bits & static_cast<std::uint16_t>(X87Order::equal)) != 0;
  switch (code) {
    case DrawScriptCode::at_least:
      return !less;
    case DrawScriptCode::above:
      return !less && !equal;
    case DrawScriptCode::at_most:
      return less || equal;
    case DrawScriptCode::below:
      return less;
    case DrawScriptCode::unequal:
      return !equal;
    default:
      return equal;
  }
}

std::uint32_t integer_result(std::int32_t code, std::int32_t a, std::int32_t b) {
  switch (code) {
    case DrawScriptCode::add:
      return static_cast<std::uint32_t>(wrapping_add(a, b));
    case DrawScriptCode::subtract:
      return static_cast<std::uint32_t>(wrapping_sub(a, b));
    case DrawScriptCode::multiply:
      return static_cast<std::uint32_t>(wrapping_mul(a, b));
    // `compute` is called with the four arithmetic codes only, so what remains here is `divide`.
    default:
      break;
  }
  // The division instruction's own address is not known; the interpreter's
  // entry names the site.
  if (b == 0 || (a == INT_MIN && b == -1))
    rt_fail_divide_error(guest_address_of(GameFn::run_draw_script));
  // Truncates towards zero: -7 / 2 gives -3. The test above has to come first, since C++ leaves
  // both excluded cases undefined.
  return static_cast<std::uint32_t>(a / b);
}

float float_result_of(std::int32_t code, float a, float b) {
  switch (code) {
    case DrawScriptCode::add:
      return x87_float_sum(a, b);
    case DrawScriptCode::subtract:
      return x87_float_difference(a, b);
    case DrawScriptCode::multiply:
      return x87_float_product(a, b);
    default:
      return x87_float_quotient(a, b);
  }
}

// State of a single run. The entries lie in guest memory but the depth is kept here and starts at
// 0, so entries left by an earlier run are never popped.
class DrawScriptRun {
 public:
  DrawScriptRun(std::uint32_t part_flags, std::uint32_t variables)
      : part_flags_(part_flags), variables_(variables) {}

  void apply_bindings() {
    // The clamp makes a negative count store nothing and keeps a large one inside the binding
    // array. Bindings are stored in order, so the later of two for the same slot wins.
    const std::int32_t count =
        std::clamp(DrawScriptState::binding_count.get(), 0, DrawScriptState::kBindingCapacity);
    for (std::uint32_t n = 0; n < static_cast<std::uint32_t>(count); ++n) {
      const DrawScriptEntry binding = DrawScriptState::binding(n);
      set_variable(binding.kind().get(), binding.value().get());
    }
  }

  // Runs the program from `first` up to its end code, or up to the
  // instruction limit: false then.
  bool run(std::uint32_t first) {
    std::uint32_t at = first;
    for (std::uint32_t executed = 0;; ++executed) {
      const std::int32_t code = rds32(at);
      // The end code is tested before the limit, so a program that executes exactly 10,000
      // instructions and then meets its end still counts as finished.
      if (code == DrawScriptCode::end) return true;
      if (executed == kDrawScriptInstructionLimit) return false;
      at = execute(at, code, rd32(at + 4));
    }
  }

 private:
  // Executes the instruction at `at`; the address of the next one to run.
  std::uint32_t execute(std::uint32_t at, std::int32_t code, std::uint32_t operand) {
    const std::uint32_t next = at + kScriptInstructionBytes;
    switch (code) {
      case DrawScriptCode::integer_variable:
      case DrawScriptCode::float_variable:
      case DrawScriptCode::integer_immediate:
      case DrawScriptCode::float_immediate:
        push({code, operand});
        break;
      case DrawScriptCode::at_least:
      case DrawScriptCode::above:
      case DrawScriptCode::at_most:
      case DrawScriptCode::below:
      case DrawScriptCode::unequal:
      case DrawScriptCode::equal:
        // A comparison at 0x1000 goes on at 0x1008 when it holds and at 0x1010 when it does not. A
        // jump placed right after it thus becomes a conditional branch.
        return compare(code) ? next : next + kScriptInstructionBytes;
      case DrawScriptCode::negate:
        negate_top();
        break;
      case DrawScriptCode::add:
      case DrawScriptCode::subtract:
      case DrawScriptCode::multiply:
      case DrawScriptCode::divide:
        compute(code);
        break;
      case DrawScriptCode::assign:
        assign();
        break;
      case DrawScriptCode::hide_parts:
        hide_parts(static_cast<std::int32_t>(operand));
        break;
      case DrawScriptCode::jump:
        // Unsigned wraparound makes backward jumps work: operand -2 is 0xFFFFFFFE, times 8 is
        // 0xFFFFFFF0, which lands 16 bytes before `at`. Operand 0 repeats the jump until the
        // instruction limit ends the run.
        return at + operand * kScriptInstructionBytes;
      // An unknown code does nothing but still takes up its 8 bytes.
      default:
        break;
    }
    return next;
  }

  void push(ScriptOperand entry) {
    if (depth_ == DrawScriptState::kStackCapacity) return;
    const DrawScriptEntry slot = DrawScriptState::stack_entry(depth_++);
    slot.kind().set(entry.kind);
    slot.value().set(entry.value);
  }

  ScriptOperand pop() {
    if (depth_ == 0) return {0, 0};
    const DrawScriptEntry slot = DrawScriptState::stack_entry(--depth_);
    return {slot.kind().get(), slot.value().get()};
  }

  std::uint32_t variable_address(std::int32_t slot) const {
    // A slot is 8 bytes wide and its value is the second word, so slot 3 is read at `variables_` +
    // 28.
    return variables_ + static_cast<std::uint32_t>(slot) * 8 + 4;
  }
  std::uint32_t variable(std::int32_t slot) const {
    return slot < 0 ? 0 : rd32(variable_address(slot));
  }
  void set_variable(std::int32_t slot, std::uint32_t value) const {
    if (slot >= 0) wr32(variable_address(slot), value);
  }

  // An operand's 32 bits: a variable of the arithmetic's own kind gives its
  // value, any other entry its stored value.
  std::uint32_t operand_bits(ScriptOperand entry, OperandType type) const {
    // Nothing is converted between kinds. In integer arithmetic a float immediate 1.0 counts as
    // 0x3F800000, and a float variable counts as its slot number.
    return entry.kind == variable_kind_of(type) ? variable(static_cast<std::int32_t>(entry.value))
                                                : entry.value;
  }

  bool compare(std::int32_t code) {
    // The last entry pushed is the right-hand operand, so `b` has to be popped first.
    const ScriptOperand b = pop();
    const ScriptOperand a = pop();
    const OperandType type = operand_type(a.kind);
    // A first operand that is no number, such as the kind 0 of an empty stack, counts as a
    // comparison that holds, so the next instruction is not skipped.
    if (type == OperandType::other) return true;
    const std::uint32_t x = operand_bits(a, type);
    const std::uint32_t y = operand_bits(b, type);
    const X87Order order =
        type == OperandType::integer
            ? integer_order(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))
            : x87_compare(float_of(x), float_of(y));
    return comparison_holds(code, order);
  }

  void compute(std::int32_t code) {
    const ScriptOperand b = pop();
    const ScriptOperand a = pop();
    const OperandType type = operand_type(a.kind);
    if (type == OperandType::other) {
      // `b` is dropped and `a` goes back unchanged, so even on an empty stack the operation leaves
      // one entry, of kind 0.
      push(a);
      return;
    }
    const std::uint32_t x = operand_bits(a, type);
    const std::uint32_t y = operand_bits(b, type);
    const std::uint32_t result =
        type == OperandType::integer
            ? integer_result(code, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))
            : std::bit_cast<std::uint32_t>(
                  float_result_of(code, float_from_result(x), float_from_result(y)));
    // Arithmetic on a variable updates it in place. With 5 in slot 2, adding an immediate 3 stores
    // 8 there and pushes the reference to slot 2 again, so a later operation reads the value
    // current at that time.
    if (is_variable(a.kind)) {
      set_variable(static_cast<std::int32_t>(a.value), result);
      push(a);
    } else {
      // An immediate first operand yields a new immediate, and a variable used as `b` keeps its
      // value.
      push({a.kind, result});
    }
  }

  void negate_top() {
    // The top entry is changed without a pop, so the empty stack needs its own check: `depth_` - 1
    // would wrap around.
    if (depth_ == 0) return;
    const DrawScriptEntry top = DrawScriptState::stack_entry(depth_ - 1);
    const std::uint32_t value = top.value().get();
    const auto slot = static_cast<std::int32_t>(value);
    switch (top.kind().get()) {
      case DrawScriptCode::integer_immediate:
        top.value().set(static_cast<std::uint32_t>(wrapping_neg(static_cast<std::int32_t>(value))));
        break;
      case DrawScriptCode::float_immediate:
        // Flipping the sign bit negates without rounding and turns 0.0 into -0.0.
        top.value().set(value ^ kFloatSignBit);
        break;
      case DrawScriptCode::integer_variable:
        set_variable(slot, static_cast<std::uint32_t>(
                               wrapping_neg(static_cast<std::int32_t>(variable(slot)))));
        break;
      case DrawScriptCode::float_variable:
        set_variable(slot, variable(slot) ^ kFloatSignBit);
        break;
      default:
        break;
    }
  }

  void assign() {
    const ScriptOperand b = pop();
    const ScriptOperand a = pop();
    // Both entries are already popped here, so a rejected assignment still uses them up. A
    // successful one pushes nothing either.
    if (!is_variable(a.kind)) return;
    // Only a variable of the same kind is read through its slot. Any other source is copied as its
    // raw 32 bits, so a float variable assigned to an integer variable stores its slot number.
    set_variable(static_cast<std::int32_t>(a.value),
                 b.kind == a.kind ? variable(static_cast<std::int32_t>(b.value)) : b.value);
  }

  // Pops `count` entries and hides the part that each one's value names.
  // Pops beyond the stack's bottom all give part 0, which is hidden once.
  void hide_parts(std::int32_t count) {
    if (count <= 0) return;
    // Capping the loop at the depth keeps a huge operand from causing billions of pops; one extra
    // pop below stands for all those past the bottom.
    const std::uint32_t popped = std::min(static_cast<std::uint32_t>(count), depth_);
    for (std::uint32_t n = 0; n < popped; ++n) hide_part(static_cast<std::int32_t>(pop().value));
    if (static_cast<std::uint32_t>(count) > popped)
      hide_part(static_cast<std::int32_t>(pop().value));
  }

  void hide_part(std::int32_t part) const {
    const std::optional<std::int32_t> limit = draw_script_part_limit();
    // Without a limit only negative part numbers are rejected.
    if (part < 0 || (limit && part >= *limit)) return;
    wr8(part_flags_ + static_cast<std::uint32_t>(part), 1);
  }

  std::uint32_t part_flags_;
  std::uint32_t variables_;
  std::uint32_t depth_ = 0;
};

}  // namespace

void run_draw_script(std::uint32_t script, std::int32_t mode) {
  const DrawScript record(script);
  DrawScriptState::part_flags.set(record.part_flags().get());
  DrawScriptState::variables.set(record.variables().get());
  DrawScriptState::program.set(record.load_code().get());
  DrawScriptRun run(DrawScriptState::part_flags.get(), DrawScriptState::variables.get());
  // The bindings go in before the program starts, so that its first instruction already sees their
  // values.
  if (mode != 0) {
    run.apply_bindings();
    DrawScriptState::program.set(record.draw_code().get());
  }
  // A run stopped by the limit is only logged; the variables and flags it has written so far stay
  // as they are.
  if (!run.run(DrawScriptState::program.get()))
    rt_log_printf("draw script %08x: stopped after %u instructions without reaching its end\n",
                  script, kDrawScriptInstructionLimit);
  DrawScriptState::binding_count.set(0);
}

// Only the count is reset. The old pairs stay in memory but are not applied, because
// `apply_bindings` reads no further than the count.
void clear_draw_script_bindings() { DrawScriptState::binding_count.set(0); }
