/*
 * Checks the guest's stream functions from fopen to fclose against real files in the test's host
 * folders, where hd stands for drive C: and cd for D:. Tests prepare a file or let the guest write
 * one, call the functions through game_call with paths, modes and data in guest memory, then
 * compare results, positions and file contents. Text mode, read-ahead and the single pushed-back
 * byte make a stream's position differ from a plain count of bytes handed out, so many checks pair
 * a read with ftell or feof. Written files are inspected after fclose, when buffered bytes have
 * reached the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"

using CrtStreams = CrtTest;

namespace {

// Fixed guest address for data and results; the tests place further areas at offsets from it.
constexpr std::uint32_t kBuffer = 0x40000;

std::uint32_t open_stream_at(std::uint32_t path, std::uint32_t mode) {
  return game_call<GameFn::fopen>(path, mode);
}

}  // namespace

TEST_F(CrtStreams, TextModeWritesLineEndsAsCrLfAndReadsThemBack) {
  const std::uint32_t path = guest_text("C:\\LINES.TXT");
  const std::uint32_t out = open_stream_at(path, guest_text("w"));
  ASSERT_NE(out, 0u);
  game_call<GameFn::fputs>(guest_text("one\ntwo\n"), out);
  game_call<GameFn::fputc>(std::uint32_t{'x'}, out);
  EXPECT_EQ(game_call<GameFn::fclose>(out), 0u);
  EXPECT_EQ(host_file("hd/LINES.TXT"), "one\r\ntwo\r\nx");

  // Three kinds of line end in one file: CR LF and a bare LF both end a line, and a CR without LF
  // after it is ordinary text.
  make_file("hd/MIXED.TXT", "a\r\nb\nc\rd\r\n");
  // The lower-case path has to find the upper-case host file.
  const std::uint32_t in = open_stream_at(guest_text("c:\\mixed.txt"), guest_text("rt"));
  std::string lines;
  while (game_call<GameFn::fgets>(kBuffer, 16u, in) == kBuffer) lines += peek_text(kBuffer) + "|";
  EXPECT_EQ(lines, "a\n|b\n|c\rd\n|");
  // fgets ends the loop by returning something other than the buffer; feof then tells that the
  // cause was the end of the file.
  EXPECT_EQ(game_call<GameFn::feof>(in), 1u);
  game_call<GameFn::fclose>(in);
}

TEST_F(CrtStreams, BinaryModeKeepsEveryByte) {
  const std::uint32_t out = open_stream_at(guest_text("C:\\DATA.BIN"), guest_text("wb"));
  poke_bytes(kBuffer, {'\n', '\r', 0, 0xFF, '\n'});
  EXPECT_EQ(game_call<GameFn::fwrite>(kBuffer, 1u, 5u, out), 5u);
  game_call<GameFn::fclose>(out);
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(host_file("hd/DATA.BIN"), std::string("\n\r\0\xFF\n", 5));

  const std::uint32_t in = open_stream_at(guest_text("C:\\DATA.BIN"), guest_text("rb"));
  // Five bytes make two items of two and one byte over. That byte is consumed as well, which is
  // why the next fgetc already meets the end.
  EXPECT_EQ(game_call<GameFn::fread>(kBuffer + 16, 2u, 3u, in), 2u);  // two whole items
  EXPECT_EQ(rd8(kBuffer + 16 + 3), 0xFFu);
  EXPECT_EQ(game_call<GameFn::fgetc>(in), 0xFFFFFFFFu);
  EXPECT_EQ(game_call<GameFn::feof>(in), 1u);
  game_call<GameFn::fclose>(in);
}

// One fseek from position 5000 in a file of 10000 bytes. Origins 0, 1 and 2 count from the start,
// the current position and the end; 3 is no valid origin.
struct SeekCase {
  std::int32_t offset;
  std::uint32_t origin;
  std::int32_t position;  // ftell afterwards, -1 when the seek fails
};

class CrtStreamSeek : public CrtTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(CrtStreamSeek, MovesWhereAskedAndTellsThePosition) {
  std::string content(10000, '\0');
  // 251 is prime, so a position wrong by a power of two shows a different byte: 256 places further
  // on, the value is off by 5.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  make_file("hd/SEEK.BIN", content);
  const std::uint32_t stream = open_stream_at(guest_text("C:\\SEEK.BIN"), guest_text("r+b"));
  ASSERT_NE(stream, 0u);
  for (int i = 0; i < 5000; ++i) game_call<GameFn::fgetc>(stream);  // read ahead in the buffer
  // ftell counts the bytes handed to the guest, not those already read ahead from the file.
  EXPECT_EQ(game_call<GameFn::ftell>(stream), 5000u);
  const SeekCase& c = GetParam();
  const std::uint32_t result = game_call<GameFn::fseek>(stream, c.offset, c.origin);
  // A refused seek has no position to check, so the case ends here.
  if (c.position < 0) {
    EXPECT_EQ(result, 0xFFFFFFFFu);
    return;
  }
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ftell>(stream)), c.position);
  if (c.position < 10000) {
    // Bytes above 127 must come back unsigned: at position 4900 the expected value is 131.
    EXPECT_EQ(game_call<GameFn::fgetc>(stream), static_cast<std::uint32_t>(c.position % 251));
  }
  game_call<GameFn::fputc>(0x55u, stream);  // writing after reading lands at the position
  game_call<GameFn::fclose>(stream);
  // The check read above moved the position on by one, so after a seek to 123 the byte lands at
  // 124. From 9999 or 10000 it lands at 10000 and makes the file one byte longer; at() would throw
  // if it had not grown.
  EXPECT_EQ(static_cast<std::uint8_t>(host_file("hd/SEEK.BIN").at(static_cast<std::size_t>(
                c.position < 10000 ? c.position + 1 : c.position))),
            0x55);
}

INSTANTIATE_TEST_SUITE_P(Origins, CrtStreamSeek,
                         ::testing::Values(SeekCase{123, 0, 123}, SeekCase{-100, 1, 4900},
                                           SeekCase{4000, 1, 9000}, SeekCase{-1, 2, 9999},
                                           SeekCase{0, 2, 10000}, SeekCase{0, 3, -1}));

TEST_F(CrtStreams, UngetcGivesTheByteBackAndClearsEndOfFile) {
  make_file("hd/ONE.TXT", "z");
  const std::uint32_t in = open_stream_at(guest_text("C:\\ONE.TXT"), guest_text("r"));
  EXPECT_EQ(game_call<GameFn::fgetc>(in), std::uint32_t{'z'});
  EXPECT_EQ(game_call<GameFn::fgetc>(in), 0xFFFFFFFFu);
  // The pushed byte differs from the file's own 'z', so the next read shows where it came from.
  EXPECT_EQ(game_call<GameFn::ungetc>(std::uint32_t{'q'}, in), std::uint32_t{'q'});
  EXPECT_EQ(game_call<GameFn::feof>(in), 0u);
  EXPECT_EQ(game_call<GameFn::fgetc>(in), std::uint32_t{'q'});
  game_call<GameFn::rewind>(in);
  // rewind returns to the file's content, which ungetc has not changed.
  EXPECT_EQ(game_call<GameFn::fgetc>(in), std::uint32_t{'z'});
  game_call<GameFn::fclose>(in);
}

TEST_F(CrtStreams, OpeningFailsWithZeroForMissingFilesBadModesAndTheCd) {
  // The file exists on the CD, so the failed open for writing comes from the drive and not from a
  // missing file; the read below succeeds.
  make_file("cd/DISC.TXT", "d");
  EXPECT_EQ(open_stream_at(guest_text("C:\\NONE.TXT"), guest_text("r")), 0u);
  EXPECT_EQ(open_stream_at(guest_text("C:\\NEW.TXT"), guest_text("x")), 0u);
  EXPECT_EQ(open_stream_at(guest_text("D:\\DISC.TXT"), guest_text("w")), 0u);
  EXPECT_NE(open_stream_at(guest_text("D:\\DISC.TXT"), guest_text("r")), 0u);
}

TEST_F(CrtStreams, AppendModeWritesAtTheEndWhateverTheSeek) {
  make_file("hd/LOG.TXT", "old\r\n");
  const std::uint32_t stream = open_stream_at(guest_text("C:\\LOG.TXT"), guest_text("a+"));
  // In any other writing mode the text would now land on top of "old"; append mode moves each
  // write to the end.
  game_call<GameFn::fseek>(stream, 0, 0u);
  game_call<GameFn::fputs>(guest_text("new\n"), stream);
  game_call<GameFn::fclose>(stream);
  EXPECT_EQ(host_file("hd/LOG.TXT"), "old\r\nnew\r\n");
}

TEST_F(CrtStreams, AStreamThatIsNotOpenStopsTheProgram) {
  // The call runs in a child process, which has to exit with code 1. The count below is taken in
  // the parent, so it relies on the log outliving the child.
  EXPECT_EXIT(game_call<GameFn::fgetc>(0x1234u), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("fgetc: 00001234 is not an open stream"), 1u);
}

TEST_F(CrtStreams, UngetcOfALineEndReadFromCrLfStepsTheTextPositionBackOverBoth) {
  make_file("hd/TWO.TXT", "a\r\nb\nc");
  const std::uint32_t in = open_stream_at(guest_text("C:\\TWO.TXT"), guest_text("r"));
  struct Step {
    bool unget;  // else a read
    std::uint32_t byte;
    std::uint32_t position;  // ftell afterwards
  };
  // The file's bytes are a, CR, LF, b, LF, c at offsets 0 to 5. Pushing back the first line end
  // goes from 3 to 1, over two bytes; the second is a bare LF and goes from 5 to 4. Pushing 'x'
  // straight after keeps position 4 and replaces the waiting byte: the reads that follow give 'x',
  // then 'c'.
  for (const Step& s : {Step{false, 'a', 1}, Step{false, '\n', 3}, Step{true, '\n', 1},
                        Step{false, '\n', 3}, Step{false, 'b', 4}, Step{false, '\n', 5},
                        Step{true, '\n', 4}, Step{true, 'x', 4}, Step{false, 'x', 5},
                        Step{false, 'c', 6}}) {
    const std::uint32_t got = s.unget ? game_call<GameFn::ungetc>(s.byte, in)
                                      : game_call<GameFn::fgetc>(in);
    // ungetc returns the byte it was given, so one expected value serves both kinds of step.
    EXPECT_EQ(got, s.byte);
    EXPECT_EQ(game_call<GameFn::ftell>(in), s.position) << static_cast<char>(s.byte);
  }
  // The last byte read was 'c' at offset 5, so the position goes from 6 back to 5. The seek stays
  // there but drops the pushed line end, and the file's own 'c' comes next.
  game_call<GameFn::ungetc>(std::uint32_t{'\n'}, in);
  game_call<GameFn::fseek>(in, 0, 1u);  // the current position: before the pushed byte
  EXPECT_EQ(game_call<GameFn::fgetc>(in), std::uint32_t{'c'});
  game_call<GameFn::fclose>(in);
}

TEST_F(CrtStreams, BinaryBlocksLargerThanTheBufferGoThroughWhole) {
  // Three full buffers and a remainder, so the block can neither fit the buffer nor end on its
  // edge.
  std::string content(3 * kStreamBufferBytes + 123, '\0');
  // Values run from 1 to 253 and repeat every 253 bytes, so a block shifted by a buffer's length
  // would not match.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 253 + 1);
  guest_copy_in(kBuffer, content.data(), content.size());
  const auto size = static_cast<std::uint32_t>(content.size());
  const std::uint32_t first = static_cast<std::uint8_t>(content[0]);
  const std::uint32_t out = open_stream_at(guest_text("C:\\BIG.BIN"), guest_text("wb"));
  game_call<GameFn::fputc>(first, out);  // the buffer is part full
  // The write starts with one byte already waiting in the buffer; that byte has to reach the file
  // ahead of the block.
  EXPECT_EQ(game_call<GameFn::fwrite>(kBuffer + 1, 1u, size - 1, out), size - 1);
  game_call<GameFn::fclose>(out);
  EXPECT_TRUE(host_file("hd/BIG.BIN") == content);

  const std::uint32_t copy = kBuffer + 0x10000;
  const std::uint32_t in = open_stream_at(guest_text("C:\\BIG.BIN"), guest_text("rb"));
  EXPECT_EQ(game_call<GameFn::fgetc>(in), first);
  // The pushed byte has to become the first byte of the block that fread delivers.
  game_call<GameFn::ungetc>(first, in);
  // 100 * 200 asks for more bytes than the file has, so the end is reached. The count leaves out
  // the partial last item, but its bytes are copied too, as the comparison with the whole content
  // shows.
  EXPECT_EQ(game_call<GameFn::fread>(copy, 100u, 200u, in), size / 100);  // whole items only
  EXPECT_EQ(game_call<GameFn::feof>(in), 1u);
  EXPECT_TRUE(peek_string(copy, size) == content);
  game_call<GameFn::fclose>(in);
}

TEST_F(CrtStreams, ACrAtTheEndOfTheBufferOrOfTheFileIsJudgedByTheByteAfterIt) {
  constexpr std::uint32_t kFull = kStreamBufferBytes;
  // CR LF across the first buffer's end, a lone CR at the second's and one at
  // the file's end.
  std::string content(kFull - 1, 'q');
  content += "\r\nz\r" + std::string(kFull - 4, 'w') + "\ry\r";
  make_file("hd/EDGES.TXT", content);
  const std::uint32_t in = open_stream_at(guest_text("C:\\EDGES.TXT"), guest_text("r"));
  struct Step {
    std::uint32_t byte;
    std::uint32_t position;  // ftell afterwards
    std::uint32_t at_end;    // feof afterwards
  };
  // Reads the N - 1 letters, so the next byte is the CR at the buffer's edge.
  for (std::uint32_t i = 0; i + 1 < kFull; ++i) game_call<GameFn::fgetc>(in);
  for (const Step& s :
       {Step{'\n', kFull + 1, 0}, Step{'z', kFull + 2, 0}, Step{'\r', kFull + 3, 0}}) {
    EXPECT_EQ(game_call<GameFn::fgetc>(in), s.byte);
    EXPECT_EQ(game_call<GameFn::ftell>(in), s.position);
    EXPECT_EQ(game_call<GameFn::feof>(in), s.at_end) << s.byte;
  }
  // Passes the N - 4 letters up to the second edge.
  for (std::uint32_t i = 0; i + 4 < kFull; ++i) game_call<GameFn::fgetc>(in);
  // Judging the final CR means looking past it and finding the end, yet feof must stay 0 until a
  // read has nothing left to give.
  for (const Step& s : {Step{'\r', 2 * kFull, 0}, Step{'y', 2 * kFull + 1, 0},
                        Step{'\r', 2 * kFull + 2, 0}, Step{0xFFFFFFFFu, 2 * kFull + 2, 1}}) {
    EXPECT_EQ(game_call<GameFn::fgetc>(in), s.byte);
    EXPECT_EQ(game_call<GameFn::ftell>(in), s.position);
    EXPECT_EQ(game_call<GameFn::feof>(in), s.at_end) << s.byte;
  }
  game_call<GameFn::fclose>(in);
}

TEST_F(CrtStreams, FscanfConvertsFromTheStreamAndLeavesTheFirstUnmatchedByte) {
  struct Case {
    const char* content;
    const char* format;
    std::int32_t result;
    const char* kinds;  // of the stored values: d int, s text, f double
    std::vector<std::string> values;
    int next;  // fgetc afterwards
  };
  const std::vector<Case> cases = {
      {"12 abc\r\n34!", "%d %s %d", 3, "dsd", {"12", "abc", "34"}, '!'},
      {"7 x", "%d %d", 1, "d", {"7"}, 'x'},
      {"  -5\n", "%d", 1, "d", {"-5"}, '\n'},
      {"3.5;", "%lf", 1, "f", {"3.5"}, ';'},
      {"key=9", "key=%d", 1, "d", {"9"}, -1},
      {"", "%d", -1, "", {}, -1},
  };
  // Slots are 64 bytes apart, enough for the short texts stored. All three are passed for every
  // format, and a format with fewer conversions leaves the rest unused.
  const std::uint32_t slots = kBuffer + 0x1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    make_file("hd/SCAN.TXT", c.content);
    const std::uint32_t in = open_stream_at(guest_text("C:\\SCAN.TXT"), guest_text("r"));
    const std::uint32_t result =
        game_call<GameFn::fscanf>(in, guest_text(c.format), slots, slots + 64, slots + 128);
    EXPECT_EQ(static_cast<std::int32_t>(result), c.result);
    // Only the converted values are compared, because the other slots may still hold those of an
    // earlier case.
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      const std::uint32_t slot = slots + 64 * static_cast<std::uint32_t>(i);
      const char kind = c.kinds[i];
      // Values are compared as text; 3.5 becomes "3.500000", cut to its first three characters.
      const std::string value = kind == 'd'   ? std::to_string(rds32(slot))
                                : kind == 's' ? peek_text(slot)
                                              : std::to_string(rdf64(slot)).substr(0, 3);
      EXPECT_EQ(value, c.values[i]) << i;
    }
    // The byte that stopped the conversion must still be in the stream: after "7 x" the second %d
    // fails on 'x', and fgetc gets it.
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::fgetc>(in)), c.next);
    game_call<GameFn::fclose>(in);
  }
}

TEST_F(CrtStreams, VfprintfFormatsAGuestArgumentListIntoTheStream) {
  struct Case {
    const char* format;
    std::vector<std::uint32_t> words;  // the argument list
    std::int32_t result;
  };
  const std::uint32_t text = guest_text("abc");
  // A double takes two words of the argument list, low word first.
  const std::uint32_t half_words = kBuffer + 0x2000;  // 2.5 as a double
  wrf64(half_words, 2.5);
  // The result counts characters before line ends are widened: "42-abc\n" is 7, though it takes 8
  // bytes in the file.
  const std::vector<Case> cases = {
      {"%d-%s\n", {42, text}, 7},
      {"%5.1f|", {rd32(half_words), rd32(half_words + 4)}, 6},
      {"%x %c %%", {255, 'z'}, 6},
      {"", {}, 0},
  };
  const std::uint32_t out = open_stream_at(guest_text("C:\\PRINTED.TXT"), guest_text("w"));
  const std::uint32_t list = kBuffer + 0x3000;
  for (const Case& c : cases) {
    poke_words(list, c.words);
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::vfprintf>(out, guest_text(c.format), list)),
              c.result)
        << c.format;
  }
  game_call<GameFn::fclose>(out);
  // The cases share one stream, so their outputs follow one another in a single file.
  EXPECT_EQ(host_file("hd/PRINTED.TXT"), "42-abc\r\n  2.5|ff z %");
}
