#include "tests/game/resources/resource_test.h"

#include <filesystem>
#include <fstream>

#include "game/resources/resource_layout.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"

ResourceFakes g_resource_fakes;

namespace {

bool g_in_sound = false;

void fake_sound_service() {
  ++g_resource_fakes.sound_calls;
  if (!g_resource_fakes.inside_sound || g_in_sound) return;
  g_in_sound = true;
  g_resource_fakes.inside_sound();
  g_in_sound = false;
}

std::uint32_t fake_mem_alloc(std::uint32_t size) {
  g_resource_fakes.alloc_sizes.push_back(size);
  if (g_resource_fakes.alloc_fails && g_resource_fakes.alloc_fails(size)) return 0;
  return mem_alloc(size);
}

std::uint32_t fake_string_duplicate(std::uint32_t text) {
  const std::uint32_t length = game_call<GameFn::strlen>(text);
  const std::uint32_t copy = mem_alloc(length + 1);
  if (copy != 0) game_call<GameFn::strcpy>(copy, text);
  return copy;
}

}  // namespace

void ResourceTest::SetUp() {
  CrtTest::SetUp();
  g_resource_fakes = {};
  g_service_fakes = {};
  g_in_sound = false;
  const GameBinding fakes[] = {
      {GameFn::sound_service, &game_function<&fake_sound_service>},
      {GameFn::mem_alloc, &game_function<&fake_mem_alloc>},
      {GameFn::mem_alloc_2, &game_function<&fake_mem_alloc>},
      {GameFn::mem_alloc_3, &game_function<&fake_mem_alloc>},
      {GameFn::string_duplicate, &game_function<&fake_string_duplicate>},
  };
  for (const GameBinding& fake : fakes)
    fakes_.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
  for (const GameBinding& fake : shell_service_fake_bindings())
    fakes_.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
}

void ResourceTest::TearDown() {
  fakes_.clear();
  g_resource_fakes = {};
  CrtTest::TearDown();
}

void ResourceTest::set_directories(std::string_view cd, std::string_view installation) {
  poke_text(kCdDirectoryText, cd);
  poke_text(kInstallDirectoryText, installation);
}

void ResourceTest::write_file(std::string_view relative, const Bytes& bytes) const {
  const std::filesystem::path path = host(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
