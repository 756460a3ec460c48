#include "tests/game/scripts/chunk_file_test.h"

#include "game/binding/game_function.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr const char* kChunkFileName = "C:\\CHUNK.DAT";
constexpr const char* kChunkHostFile = "hd/CHUNK.DAT";

}  // namespace

void ChunkFileTest::SetUp() {
  CrtTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
}

void ChunkFileTest::TearDown() {
  for (const HeapBlock& block : overrun_heap_blocks())
    ADD_FAILURE() << "a write outside the block of " << block.size << " bytes at " << std::hex
                  << block.address;
  fakes_.clear();
  CrtTest::TearDown();
}

std::string ChunkFileTest::write_chunk(GameFn serializer) {
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("wb"));
  const auto result = static_cast<std::int32_t>(game_call_address(guest_address_of(serializer), stream, 0u));
  EXPECT_EQ(result, 0);
  game_call<GameFn::fclose>(stream);
  return host_file(kChunkHostFile);
}

ChunkFileTest::ChunkRead ChunkFileTest::read_chunk(GameFn serializer, const std::string& file,
                                                   std::int32_t size) {
  make_file(kChunkHostFile, file);
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("rb"));
  const auto result = static_cast<std::int32_t>(game_call_address(guest_address_of(serializer), stream, size));
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  return {result, position};
}

std::string chunk_word(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}
