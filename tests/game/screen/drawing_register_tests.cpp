/*
 * Calls drawing routines with chosen register values and compares the registers and the carry flag
 * afterwards with a table. The test first pokes a picture, two line records and the work area of
 * the scaled draw, because the routines take input from guest memory as well as from registers. It
 * then builds the table and passes its cases one by one to expect_register_routine.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screen/blit_state.h"
#include "tests/game/screen/drawing_test.h"

namespace {

class DrawingRegisters : public DrawingTest {};

// Each register routine of the drawing layer, entered through the map on
// registers that hold distinct values, changes exactly the registers it
// answers in and keeps ds and es; the routines that report with the carry
// flag set it, the others keep it.
TEST_F(DrawingRegisters, RegisterRoutinesChangeExactlyTheRegistersTheyAnswerIn) {
  // The order is eax, ecx, edx, ebx, ebp, esi, edi. No two registers share a value, so a swapped
  // register or a changed low half shows in the comparison.
  constexpr GeneralRegisters P = {0xA0A0A0A0, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3,
                                  0xE5E5E5E5, 0x56565656, 0x57575757};
  constexpr std::uint32_t kLine = kBuffer;
  // The run starts 0x100 after one line record and 0x100 before the other, so a 5-byte fill leaves
  // both records as poked.
  constexpr std::uint32_t kRun = kBuffer + 0x100;
  poke_test_picture(5, 3);
  poke_words(kLine, {10, 10, 20, 14});
  poke_words(kBuffer + 0x200, {10, 10, 20, 10});  // a horizontal line
  // The work area as the scaled draw leaves it for the clip of a 4 x 4
  // picture at scale 512.
  kBlitWork.width_product().set(4 * 512);
  kBlitWork.height_product().set(4 * 512);
  kBlitWork.source_width().set(4);
  kBlitWork.source_height().set(4);
  // A case gives the registers going in, the registers expected back and the expected carry. The
  // clip turns the point 10, 10 of the 5 x 3 picture into the corner 8, 9, which is 10 - 5 / 2 and
  // 10 - 3 / 2. The step skip works on low halves: one step takes edx from 6 to 2 by subtracting 4
  // and leaves ax at 0, a second brings ax to 1, and the upper halves stay. The exact fill of 5
  // bytes splits into 5 / 4 = 1, which picks the store routine, and the remainder 1 in ecx.
  const RegisterCase cases[] = {
      {"clip, visible", GameFn::clip_blit_rect, {P.eax, P.ecx, P.edx, 10, P.ebp, kPicture, 10},
       {P.eax, 3, P.edx, 8, P.ebp, kPicture, 9}, 0},
      {"clip, nothing visible", GameFn::clip_blit_rect,
       {P.eax, P.ecx, P.edx, 0xFFFFFF00, P.ebp, kPicture, 10},
       {P.eax, P.ecx, P.edx, 0xFFFFFF00, P.ebp, kPicture, 10}, 1},
      {"keyed rows", GameFn::blit_keyed_rows, {P.eax, 0xC1C10002, 2, 30, 3, kPicture + 4, 40},
       {P.eax, 0xC1C10002, 2, 30, 3, kPicture + 4, 40}, 1},
      {"opaque rows", GameFn::blit_rows, {P.eax, P.ecx, P.edx, 30, P.ebp, kPicture, 40},
       {P.eax, P.ecx, P.edx, 30, P.ebp, kPicture, 40}, 1},
      {"scaled clip, visible", GameFn::clip_scaled_rect, {100, 256, 0, 100, 0, P.esi, P.edi},
       {100, 256, 0, 100, 0, P.esi, P.edi}, 0},
      {"scaled clip, divisor 0", GameFn::clip_scaled_rect, {100, 0, 0, 100, 0, P.esi, P.edi},
       {100, 0, 0, 100, 0, P.esi, P.edi}, 1},
      {"scaled columns", GameFn::blit_scaled_columns,
       {kBlitWork.column_steps(), 2, kBlitWork.row_steps(), 100, 2, kPicture + 4, 100},
       {kBlitWork.column_steps(), 2, kBlitWork.row_steps(), 100, 2, kPicture + 4, 100}, 1},
      {"step skip: one step, no move", GameFn::step_walk_skip,
       {P.eax, 0xC1C10001, 0xD2D20006, 0xB3B30004, P.ebp, 0x56560001, P.edi},
       {0xA0A00000, 0xC1C10001, 0xD2D20002, 0xB3B30004, P.ebp, 0x56560001, P.edi}, 1},
      {"step skip: two steps, one move", GameFn::step_walk_skip,
       {P.eax, 0xC1C10002, 0xD2D20006, 0xB3B30004, P.ebp, 0x56560001, P.edi},
       {0xA0A00001, 0xC1C10002, 0xD2D20004, 0xB3B30004, P.ebp, 0x56560001, P.edi}, 1},
      {"step fill", GameFn::step_walk_fill,
       {0xA0A00000, 0xC1C10003, 0xD2D20006, 0xB3B30004, P.ebp, 0x56560001, kRun},
       {0xA0A00000, 0xC1C10003, 0xD2D20006, 0xB3B30004, P.ebp, 0x56560001, kRun}, 1},
      {"words fill", GameFn::fill_run_words, {P.eax, 5, P.edx, P.ebx, P.ebp, P.esi, kRun},
       {P.eax, guest_address_of(GameFn::store_words_unrolled_2), P.edx, 5, P.ebp, P.esi,
        kRun + 5},
       1},
      {"exact fill", GameFn::fill_run_exact, {P.eax, 5, P.edx, P.ebx, P.ebp, P.esi, kRun},
       {P.eax, 1, 5, P.ebx, P.ebp, guest_address_of(GameFn::store_words_unrolled_1), kRun + 5},
       1},
      {"unrolled stores", GameFn::store_words_unrolled_3,
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, P.esi, kRun},
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, P.esi, kRun}, 1},
      {"line with colour", GameFn::draw_line_with_colour,
       {0xA0A0A03C, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi},
       {0xA0A0A03C, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi}, 1},
      {"line record", GameFn::draw_line_record, {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi},
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi}, 1},
      {"horizontal line record", GameFn::draw_line_record,
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kBuffer + 0x200, P.edi},
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kBuffer + 0x200, P.edi}, 1},
      {"span fill", GameFn::fill_line_span, {P.eax, 20, P.edx, 3, P.ebp, P.esi, kFrame},
       {P.eax, 20, P.edx, 3, P.ebp, P.esi, kFrame}, 1},
      {"dashed line record", GameFn::draw_dashed_line_record,
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi},
       {P.eax, P.ecx, P.edx, P.ebx, P.ebp, kLine, P.edi}, 1},
  };
  for (const RegisterCase& c : cases) {
    expect_register_routine(c);
  }
}

}  // namespace
