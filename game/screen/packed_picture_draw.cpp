// The compressed-picture decoders onto the frame. A run wraps from the end of
// one picture row to the picture's column x on the next; runs of the base
// colour leave the frame as it is. Only frame rows are written (the rows of
// the row-start table below the screen's height) and, in them, only the
// columns 0 to pitch - 1: a picture that starts outside those rows draws
// nothing, and the parts of rows left or right of the frame are cut off.
#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/frame_area.h"
#include "game/screen/packed_codes.h"
#include "game/screen/packed_decoder_frames.h"
#include "game/screen/packed_picture.h"

namespace {

enum class DrawnKind { prefix_coded, two_bit_coded };

// The decoder's state, kept in host variables while it runs.
struct FrameDecoder {
  BitReader reader;
  std::uint32_t colour;  // kind 1: the current colour; kind 2: the run's
  std::uint32_t base;
  std::int32_t rows_left;
  std::uint32_t row_entry;
  std::int32_t columns_left;
  std::int32_t x;
  std::int32_t width;
  std::uint32_t cursor;

  static FrameDecoder from_frame() {
    const DrawFrame frame(g_cpu.ebp);
    return {{frame.accumulator().get(), static_cast<std::int32_t>(frame.count().get()),
             frame.source().get()},
            frame.colour().get(),
            frame.base_colour().get(),
            static_cast<std::int32_t>(frame.rows_left().get()),
            frame.row_entry().get(),
            static_cast<std::int32_t>(frame.columns_left().get()),
            static_cast<std::int32_t>(frame.x().get()),
            static_cast<std::int32_t>(frame.width().get()),
            g_cpu.edi};
  }
  void to_frame() const {
    const DrawFrame frame(g_cpu.ebp);
    frame.accumulator().set(reader.accumulator);
    frame.count().set(static_cast<std::uint32_t>(reader.count));
    frame.source().set(reader.source);
    frame.colour().set(colour);
    frame.base_colour().set(base);
    frame.rows_left().set(static_cast<std::uint32_t>(rows_left));
    frame.row_entry().set(row_entry);
    frame.columns_left().set(static_cast<std::uint32_t>(columns_left));
    g_cpu.edi = cursor;
  }
};

enum class DrawEnd { finished, left_by_jump };

// Runs one decoder from its loop head, the refill.
template <DrawnKind K>
class FrameDrawing {
 public:
  explicit FrameDrawing(const FrameDecoder& state)
      : s_(state), area_(FrameArea::current()), loop_head_(loop_head()) {}

  DrawEnd run() {
    if (!enter_row()) return DrawEnd::finished;
    while (true) {
      s_.reader.refill();
      std::optional<DecodedCode> code;
      std::uint32_t action;
      if constexpr (K == DrawnKind::prefix_coded) {
        action = prefix_code_entry(kPrefixFrameCodes, s_.reader.accumulator);
        code = decode_prefix_code<kPrefixFrameActions>(action, s_.reader.accumulator, s_.colour,
                                                       s_.base, s_.width);
      } else {
        action = two_bit_code_entry(kTwoBitFrameCodes, s_.reader.accumulator);
        code = decode_two_bit_code<kTwoBitFrameActions>(action, s_.reader.accumulator, s_.base);
        if (code) s_.colour = code->run.colour;
      }
      if (!code) {
        s_.to_frame();
        leave_by_jump(action);
        return DrawEnd::left_by_jump;
      }
      s_.reader.consume(code->bits);
      // Only a width run of a width below 1 has no pixels.
      if (code->run.length <= 0 || !place(code->run)) return DrawEnd::finished;
    }
  }

 private:
  static std::uint32_t loop_head() {
    return guest_address_of(K == DrawnKind::prefix_coded ? GameFn::resume_draw_packed_picture
                                                         : GameFn::resume_draw_two_bit_picture);
  }

  // Takes up the row that the row entry names; false when it is no frame row.
  bool enter_row() {
    const std::uint32_t offset = s_.row_entry - kRowStartTable;
    if (offset % 4 != 0 || offset / 4 >= static_cast<std::uint64_t>(area_.rows)) return false;
    row_start_ = rd32(s_.row_entry);
    return true;
  }

  // Places a run from the cursor, wrapping into the following rows; false
  // when the picture's last row is done.
  bool place(PixelRun run) {
    std::int64_t n = run.length;
    while (true) {
      if (n < s_.columns_left) {
        if (run.colour != s_.base) fill_visible(n, run.colour);
        s_.cursor += static_cast<std::uint32_t>(n);
        s_.columns_left -= static_cast<std::int32_t>(n);
        return true;
      }
      if (run.colour != s_.base) fill_visible(s_.columns_left, run.colour);
      n -= s_.columns_left;
      if (--s_.rows_left <= 0) return false;
      s_.row_entry += 4;
      if (!enter_row()) return false;
      s_.cursor = static_cast<std::uint32_t>(s_.x) + row_start_;
      s_.columns_left = s_.width;
      if (n == 0) return true;
    }
  }

  // Stores `count` pixels from the cursor through fill_run_exact, cut to the
  // frame's columns.
  void fill_visible(std::int64_t count, std::uint32_t colour) {
    const std::int64_t column = static_cast<std::int32_t>(s_.cursor - row_start_);
    const std::int64_t first = std::max<std::int64_t>(column, 0);
    const std::int64_t end = std::min(column + count, area_.columns);
    if (first >= end) return;
    g_cpu.eax = colour;
    g_cpu.ecx = static_cast<std::uint32_t>(end - first);
    g_cpu.edi = row_start_ + static_cast<std::uint32_t>(first);
    game_call_returning_to<GameFn::fill_run_exact>(loop_head_);
  }

  FrameDecoder s_;
  FrameArea area_;
  std::uint32_t loop_head_;
  std::uint32_t row_start_ = 0;
};

template <DrawnKind K>
void finish_drawing(const FrameDecoder& state) {
  FrameDrawing<K> drawing(state);
  if (drawing.run() == DrawEnd::finished) leave_decoder_frame();
}

template <DrawnKind K>
void draw_stream(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                 std::uint32_t data) {
  const FrameArea area = FrameArea::current();
  if (y < 0 || y >= area.rows || width <= 0) return;
  enter_decoder_frame(kDrawLocals);
  const PackedPicture picture(data);
  const std::int32_t rows_left =
      std::int64_t{y} + height < area.rows ? height : static_cast<std::int32_t>(area.rows - y);
  const std::uint32_t row_entry = kRowStartTable + 4 * static_cast<std::uint32_t>(y);
  const FrameDecoder state{{0, 0, picture.data()},
                           0xFFFFFFFF,
                           replicated(picture.parameter().get()),
                           rows_left,
                           row_entry,
                           width,
                           x,
                           width,
                           static_cast<std::uint32_t>(x) + rd32(row_entry)};
  finish_drawing<K>(state);
}

}  // namespace

void draw_packed_picture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::uint32_t data) {
  std::uint16_t kind = PackedPicture(data).kind().get();
  if (kind == PackedPicture::kAlias) {
    data = PackedPicture(data).alias_target();
    wr32(argument_slot(4), data);
    kind = PackedPicture(data).kind().get();
  }
  if (kind == PackedPicture::kTwoBitCoded)
    draw_stream<DrawnKind::two_bit_coded>(x, y, width, height, data);
  else if (kind == PackedPicture::kPrefixCoded)
    draw_stream<DrawnKind::prefix_coded>(x, y, width, height, data);
}

void draw_two_bit_picture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::uint32_t data) {
  draw_stream<DrawnKind::two_bit_coded>(x, y, width, height, data);
}

void resume_draw_packed_picture() {
  finish_drawing<DrawnKind::prefix_coded>(FrameDecoder::from_frame());
}

void resume_draw_two_bit_picture() {
  finish_drawing<DrawnKind::two_bit_coded>(FrameDecoder::from_frame());
}
