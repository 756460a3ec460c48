/*
 * Shows a movie frame at twice its width and height through a banked screen window.
 * build_movie_bank_table must run first: it works out the first bank, the first pixel and a table
 * of pairs saying how many movie rows fit in each bank and where the next row is cut. The four
 * output functions share one walk over that table and differ in their layout. For each movie row
 * the walk makes an image of two equal screen rows and copies it into the window, switching banks
 * as the pairs demand.
 */
#include "game/movies/doubled_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/movies/window_copy.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"

namespace {

namespace state = doubled_output;

constexpr std::uint32_t kMovieRows = 200;
constexpr std::uint32_t kMoviePixels = 320;
constexpr std::uint32_t kDoubledOutputBios = 0x10;
constexpr std::uint16_t kDoubledWindowControl = 0x4F05;

// The screen row length that the routines of a bit count assume.
std::uint32_t screen_row_bytes(std::int32_t bits) {
  // The sign picks the kind of row: positive counts get rows of exactly 640 pixels, the others
  // longer ones. Zero falls in the second group and gets 2048.
  if (bits > 0) return bits == 8 ? 640 : 1280;
  return bits == -8 ? 1024 : 2048;
}

struct DoubledLayout {
  std::uint32_t pixel_bytes;
  // Destination step per movie row.
  std::uint32_t row_step;
  // Cuts a row at a bank end as its pair says; else moves on to the next
  // bank after each pair's rows.
  bool splits;
};

// In the layouts that split, the step equals the row image, 4 * 320 or 4 * 640 bytes, so movie
// rows follow each other without a gap.
constexpr DoubledLayout kLayout8{1, 1280, true};
constexpr DoubledLayout kLayout16{2, 2560, true};
constexpr DoubledLayout kLayout8Pitched{1, 1280, false};
constexpr DoubledLayout kLayout16Pitched{2, 4096, false};

// The largest movie row image: two screen rows of 640 hi-colour pixels.
constexpr std::uint32_t kImageCapacity = 4 * 2 * kMoviePixels;

// Holds the source and destination positions of one frame. The layout is kept by reference and
// must outlive the object.
class DoubledFrame {
 public:
  DoubledFrame(const DoubledLayout& layout, GameFn self)
      : layout_(layout),
        site_(guest_address_of(self)),
        source_bytes_(kMoviePixels * layout.pixel_bytes),
        image_bytes_(4 * source_bytes_) {}

  void run() {
    const std::uint16_t first = rd16(state::kFirstBank);
    // The next bank is set afresh for each frame, so whatever the previous frame left in the field
    // does not matter.
    wr16(state::kNextBank, static_cast<std::uint16_t>(first + rd16(state::kBankStep)));
    set_window(first);
    source_ = rd32(state::kFrameBuffer);
    destination_ = rd32(state::kFirstPixel);
    const std::uint32_t table_end = state::kBankTable + 2 * state::kBankTableWords;
    // A pair is used before any end mark is looked for, so the table must hold at least one pair.
    for (std::uint32_t pair = state::kBankTable; pair + 4 <= table_end; pair += 4) {
      const std::uint32_t rows = rd16(pair);
      const std::uint32_t words = rd16(pair + 2);
      for (std::uint32_t row = 0; row < rows; ++row) {
        make_image();
        copy_into_window(destination_, image_.data(), image_bytes_);
        destination_ += layout_.row_step;
      }
      if (layout_.splits && words != 0) {
        make_image();
        guest_copy_in(rd32(state::kStagingRow), image_.data(), image_bytes_);
        // The second word counts units of 4 bytes: 64 puts 256 bytes before the bank end and the
        // rest at the start of the next bank. The cap keeps the remainder from going below zero.
        const std::uint32_t head = std::min(4 * words, image_bytes_);
        copy_into_window(destination_, image_.data(), head);
        next_bank();
        copy_into_window(kMovieWindow, image_.data() + head, image_bytes_ - head);
        // The next movie row starts behind the tail of the one just cut.
        destination_ = kMovieWindow + image_bytes_ - head;
      } else {
        next_bank();
        destination_ = kMovieWindow;
      }
      if (rd16(pair + 4) == state::kBankTableEnd) break;
    }
  }

 private:
  // VESA BIOS function 4F05h: BX 0 sets window A, and DX gives its position in granularity units.
  // One bank can span several units, so banks advance by kBankStep and not by 1.
  void set_window(std::uint16_t bank) const {
    set_low_word(g_cpu.eax, kDoubledWindowControl);
    set_low_word(g_cpu.ebx, 0);
    set_low_word(g_cpu.edx, bank);
    rt_software_interrupt(kDoubledOutputBios, site_);
  }

  void next_bank() const {
    const std::uint16_t bank = rd16(state::kNextBank);
    set_window(bank);
    wr16(state::kNextBank, static_cast<std::uint16_t>(bank + rd16(state::kBankStep)));
  }

  // The next movie row doubled: its two screen rows one after the other.
  void make_image() {
    // Sized for 16-bit pixels; 8-bit rows fill the first half. Each call moves the source on, so
    // it must run once per movie row.
    std::array<std::uint8_t, 2 * kMoviePixels> row{};
    guest_copy_out(row.data(), source_, source_bytes_);
    source_ += source_bytes_;
    std::uint8_t* out = image_.data();
    if (layout_.pixel_bytes == 1) {
      for (std::uint32_t i = 0; i < kMoviePixels; ++i) out[2 * i] = out[2 * i + 1] = row[i];
    } else {
      for (std::uint32_t i = 0; i < kMoviePixels; ++i) {
        std::memcpy(out + 4 * i, row.data() + 2 * i, 2);
        std::memcpy(out + 4 * i + 2, row.data() + 2 * i, 2);
      }
    }
    // The second screen row repeats the first, so pixels a, b come out as a a b b twice.
    std::memcpy(out + image_bytes_ / 2, out, image_bytes_ / 2);
  }

  const DoubledLayout& layout_;
  const std::uint32_t site_;
  const std::uint32_t source_bytes_;
  const std::uint32_t image_bytes_;
  std::uint32_t source_ = 0;
  std::uint32_t destination_ = 0;
  std::array<std::uint8_t, kImageCapacity> image_{};
};

void output_doubled(const DoubledLayout& layout, GameFn self) {
  // Stays in scope for the whole run, in which set_window overwrites the low words of eax, ebx and
  // edx.
  const KeptRegisters kept;
  DoubledFrame(layout, self).run();
}

}  // namespace

// Takes the first screen row in eax and the bit count in ebx, whose sign selects the row length.
void build_movie_bank_table(GuestCpuState& cpu) {
  const KeptRegisters kept;
  const std::int32_t first_row = signed_of(cpu.eax);
  const std::uint32_t pitch = screen_row_bytes(signed_of(cpu.ebx));
  const std::uint16_t step = rd16(state::kBankStep);
  auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(first_row) * pitch);
  std::uint32_t banks = 0;
  // A negative first row stays in bank 0: the first pixel then lies before the window, and the
  // room below grows by the same amount.
  if (offset >= 0) {
    banks = static_cast<std::uint32_t>(offset) / kMovieWindowBytes;
    offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) % kMovieWindowBytes);
  }
  wr16(state::kFirstBank, static_cast<std::uint16_t>(banks * step));
  wr32(state::kFirstPixel, kMovieWindow + static_cast<std::uint32_t>(offset));
  const std::uint32_t row_bytes = 2 * pitch;
  std::int32_t rows_left = kMovieRows;
  std::uint32_t room = kMovieWindowBytes - static_cast<std::uint32_t>(offset);
  std::uint32_t at = state::kBankTable;
  const auto put = [&at](std::uint32_t word) {
    wr16(at, static_cast<std::uint16_t>(word));
    at += 2;
  };
  // For 8 bits, first row 0 and a window of 65536 bytes, a movie row takes 1280 bytes. The pairs
  // are 51 and 64, 50 and 128, 50 and 192, then 46 and 0. With the three cut rows that makes 200.
  for (;;) {
    const std::uint32_t whole = room / row_bytes;
    const std::uint32_t rest = room % row_bytes;
    const std::int32_t left = rows_left - static_cast<std::int32_t>(whole);
    if (left <= 0) {
      // In the last bank only the rows still left are counted, and nothing is cut.
      put(left < 0 ? static_cast<std::uint32_t>(rows_left) : whole);
      put(0);
      put(state::kBankTableEnd);
      return;
    }
    put(whole);
    put(rest / 4);
    // The bank ends on a row boundary, so the next one starts with a whole row and its full size.
    if (rest / 4 == 0) {
      room = kMovieWindowBytes;
      rows_left = left;
      continue;
    }
    // The cut row belongs to neither bank's count, so it is taken off here; it may be the last row
    // of the movie.
    rows_left = left - 1;
    if (rows_left == 0) {
      put(state::kBankTableEnd);
      return;
    }
    // The tail of the cut row uses up the start of the next bank: with 256 bytes before the cut,
    // 1280 - 256 = 1024 are gone.
    room = kMovieWindowBytes + rest - row_bytes;
  }
}

// Each entry passes its own identity, whose guest address goes along with the BIOS calls.
void output_movie_frame_8(GuestCpuState&) {
  output_doubled(kLayout8, GameFn::output_movie_frame_8);
}
void output_movie_frame_8_pitched(GuestCpuState&) {
  output_doubled(kLayout8Pitched, GameFn::output_movie_frame_8_pitched);
}
void output_movie_frame_16(GuestCpuState&) {
  output_doubled(kLayout16, GameFn::output_movie_frame_16);
}
void output_movie_frame_16_pitched(GuestCpuState&) {
  output_doubled(kLayout16Pitched, GameFn::output_movie_frame_16_pitched);
}
