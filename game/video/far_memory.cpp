/*
 * Reads, writes and copies guest memory that is named by a selector and an offset. Each function
 * loads the selector into ds or es through a LoadedSegment, adds the segment's base to the offset,
 * makes its accesses, and gets the former selector back when the object goes out of scope. The
 * plain addresses in far_copy_from, far_copy_to and far_strcpy are used as they are, with no base
 * added.
 */
#include "game/video/far_memory.h"

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A segment register loaded with a selector for the object's lifetime.
class LoadedSegment {
 public:
  // The current selector is saved in the initialiser list, before the body replaces it.
  LoadedSegment(SegmentRegister reg, std::uint32_t selector)
      : reg_(reg), kept_(segment_selector(g_cpu, reg)) {
    rt_load_segment(reg_, static_cast<std::uint16_t>(selector));
  }
  ~LoadedSegment() { rt_load_segment(reg_, kept_); }
  // A copy would restore the register a second time, perhaps after something else had been loaded,
  // so copying is ruled out.
  LoadedSegment(const LoadedSegment&) = delete;
  LoadedSegment& operator=(const LoadedSegment&) = delete;

  // The guest address of reg:offset.
  std::uint32_t at(std::uint32_t offset) const { return segment_base(g_cpu, reg_) + offset; }

 private:
  SegmentRegister reg_;
  std::uint16_t kept_;
};

// Words ascending, then the odd byte.
void copy_words_then_byte(std::uint32_t destination, std::uint32_t source, std::uint32_t count) {
  // A count of 7 moves three words and then byte 6; a count of 0 moves nothing. Each word is
  // written before the next is read, so a destination that overlaps just above the source picks up
  // bytes already copied.
  for (std::uint32_t i = 0; i < count / 2; ++i) wr16(destination + 2 * i, rd16(source + 2 * i));
  if ((count & 1) != 0) wr8(destination + count - 1, rd8(source + count - 1));
}

}  // namespace

std::uint16_t far_peek16(std::uint32_t selector, std::uint32_t offset) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  return rd16(ds.at(offset));
}

std::uint32_t far_peek32(std::uint32_t selector, std::uint32_t offset) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  return rd32(ds.at(offset));
}

void far_poke8(std::uint32_t selector, std::uint32_t offset, std::uint32_t value) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  // Only the low byte is stored: 0x1234 writes 0x34.
  wr8(ds.at(offset), static_cast<std::uint8_t>(value));
}

void far_poke16(std::uint32_t selector, std::uint32_t offset, std::uint32_t value) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  wr16(ds.at(offset), static_cast<std::uint16_t>(value));
}

void far_poke32(std::uint32_t selector, std::uint32_t offset, std::uint32_t value) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  wr32(ds.at(offset), value);
}

void far_copy_from(std::uint32_t destination, std::uint32_t selector, std::uint32_t source_offset,
                   std::uint32_t count) {
  const LoadedSegment ds(SegmentRegister::ds, selector);
  copy_words_then_byte(destination, ds.at(source_offset), count);
}

void far_copy_to(std::uint32_t selector, std::uint32_t destination_offset, std::uint32_t source,
                 std::uint32_t count) {
  const LoadedSegment es(SegmentRegister::es, selector);
  copy_words_then_byte(es.at(destination_offset), source, count);
}

std::uint32_t far_copy(std::uint32_t destination_offset, std::uint32_t destination_selector,
                       std::uint32_t source_offset, std::uint32_t source_selector,
                       std::uint32_t count) {
  const LoadedSegment ds(SegmentRegister::ds, source_selector);
  const LoadedSegment es(SegmentRegister::es, destination_selector);
  const std::uint32_t source = ds.at(source_offset);
  const std::uint32_t destination = es.at(destination_offset);
  // Whole 32-bit units go first, then the remaining bytes: a count of 11 moves two units and bytes
  // 8 to 10.
  const std::uint32_t words = count / 4;
  for (std::uint32_t i = 0; i < words; ++i) wr32(destination + 4 * i, rd32(source + 4 * i));
  for (std::uint32_t i = 4 * words; i < count; ++i) wr8(destination + i, rd8(source + i));
  // Answers the offset alone, so the caller has to remember the selector that belongs to it.
  return destination_offset;
}

// The text starts at offset 0 of the segment. No length is passed: the copy ends after the zero
// byte, which is copied too, so the destination needs room for the text and its terminator.
void far_strcpy(std::uint32_t selector, std::uint32_t destination) {
  const LoadedSegment es(SegmentRegister::es, selector);
  for (std::uint32_t i = 0;; ++i) {
    const std::uint8_t byte = rd8(es.at(i));
    wr8(destination + i, byte);
    if (byte == 0) return;
  }
}
