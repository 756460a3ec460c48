/*
 * Feeds the inflate from host memory and collects what it writes. prepare resets the shared source
 * and the reader's globals for one member, the refill then hands out the stream in chunks, and
 * output copies the flushed bytes back. The source is global, so one member can be in progress at
 * a time.
 */
#include "tests/game/resources/inflate_member.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/resources/inflate_state.h"
#include "runtime/machine/guest_memory.h"

MemberSource g_member_source;

std::int32_t fill_input_from_member_source() {
  ++g_member_source.refills;
  const std::uint32_t buffer = rd32(kInputBuffer);
  const std::size_t chunk = std::min<std::size_t>(
      rd32(kInputRefillSize), g_member_source.stream.size() - g_member_source.served);
  // served stays put at the end, so further calls keep returning -1.
  if (chunk == 0) {
    wr32(kInputUnread, 0);
    return -1;
  }
  guest_copy_in(buffer, g_member_source.stream.data() + g_member_source.served, chunk);
  g_member_source.served += chunk;
  // The first byte is the return value and counts as read: a chunk of 100 leaves 99 unread.
  wr32(kInputReadPointer, buffer + 1);
  wr32(kInputUnread, static_cast<std::uint32_t>(chunk - 1));
  return rd8(buffer);
}

InflateMember::InflateMember()
    : window_(game_call<GameFn::malloc>(kInflateWindowSize)),
      input_(game_call<GameFn::malloc>(kInputBufferSize)) {
  wr32(kInflateWindow, window_);
  wr32(kInputBuffer, input_);
}

void InflateMember::prepare(const Bytes& stream, std::uint32_t output_size,
                            std::uint32_t compressed_size) {
  // The block only grows, and its old contents are dropped.
  if (output_size > output_capacity_) {
    if (output_ != 0) game_call<GameFn::free>(output_);
    output_capacity_ = output_size;
    output_ = game_call<GameFn::malloc>(output_capacity_);
  }
  g_member_source.stream = stream;
  g_member_source.served = 0;
  wr32(kInputReadPointer, input_);
  wr32(kInputUnread, 0);
  wr32(kInputRefillSize, std::min(compressed_size, kInputBufferSize));
  wr32(kCompressedLeft, compressed_size);
  wr32(kOutputBlock, output_);
  wr32(kOutputCount, 0);
  g_output_block_size = output_size;
}

Bytes InflateMember::output() const {
  Bytes bytes(rd32(kOutputCount));
  // output_ is still 0 if no member has needed a block yet.
  if (!bytes.empty()) guest_copy_out(bytes.data(), output_, bytes.size());
  return bytes;
}
