/*
 * Builds the guest machine the resource tests run on and puts resources into it. `SetUp` binds the
 * recording fakes on top of the run-time library, and `TearDown` takes them off before the library
 * goes. Tests steer the fakes through the global `g_resource_fakes`, which is emptied before and
 * after each test. The archive and loose file helpers leave the set in the state the game would,
 * so stream tests need no run of the archive reader.
 */
#include "tests/game/resources/resource_test.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_local_header.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"

ResourceFakes g_resource_fakes;

namespace {

bool g_in_sound = false;

// Counts nested calls too, but runs the action only at the outermost one: an action that reads a
// resource brings the sound service back in here and would otherwise recurse without end.
void fake_sound_service() {
  ++g_resource_fakes.sound_calls;
  if (!g_resource_fakes.inside_sound || g_in_sound) return;
  g_in_sound = true;
  g_resource_fakes.inside_sound();
  g_in_sound = false;
}

// Records the size before deciding, so `alloc_sizes` also lists refused requests, while
// `allocated` holds only blocks really given.
std::uint32_t fake_mem_alloc(std::uint32_t size) {
  g_resource_fakes.alloc_sizes.push_back(size);
  if (g_resource_fakes.alloc_fails && g_resource_fakes.alloc_fails(size)) return 0;
  const std::uint32_t block = mem_alloc(size);
  if (block != 0) g_resource_fakes.allocated.push_back(block);
  return block;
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
  };
  // Must follow the base class's set-up, so that these bindings replace the library's own.
  fakes_.install(fakes);
  fakes_.install(shell_service_fake_bindings());
}

void ResourceTest::TearDown() {
  fakes_.clear();
  // Drops the test's lambdas, which may hold references to locals of a test that has ended.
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
  // Replaces a file of that name, so a test can install altered bytes over an earlier version.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ResourceTest::use_loose_file_paths() {
  set_directories("D:\\", "C:\\GAME\\");
  // The set holds its own copy of the installation directory, apart from the one in the settings.
  poke_text(kResourceSet + kSetDirectory, "C:\\GAME\\");
  poke_text(0x4F0CAE, "%s%s");
  poke_text(0x4F0D69, "%s%s");
}

BuiltArchive ResourceTest::install_archive(const std::vector<ArchiveMember>& members,
                                           std::string_view name) {
  const BuiltArchive built = build_archive(members);
  write_file("cd/" + std::string(name), built.archive);
  // Called directly and not through the binding, so these two blocks do not appear in the recorded
  // allocations.
  wr32(kInputBuffer, mem_alloc(kInputBufferSize));
  wr32(kInflateWindow, mem_alloc(kInflateWindowSize));
  const std::uint32_t path = guest_text("D:\\" + std::string(name));
  wr32(kArchiveHandle, game_call<GameFn::open>(path, 0x200u));
  // Each data offset as the walk takes it: behind a local header of the
  // directory's name without an extra field.
  for (std::size_t i = 0; i < members.size(); ++i) {
    // For example, a header at 0 and the name "STORED.RAW" give a data offset of
    // `kLocalHeaderSize` + 10.
    const ArchiveMember& member = members[i];
    const auto name_length = static_cast<std::uint32_t>(member.name.size());
    game_call<GameFn::resource_add_entry>(
        kResourceSet, guest_text(member.name), static_cast<std::uint32_t>(member.method),
        static_cast<std::uint32_t>(member.data.size()), built.packed_sizes[i],
        built.header_offsets[i] + kLocalHeaderSize + name_length, name_length);
  }
  return built;
}

void ResourceTest::add_loose_file(std::string_view relative, std::string_view name,
                                  std::uint8_t code, const Bytes& bytes) {
  write_file(relative, bytes);
  // Name from byte 0, location code in byte 13: a name may have at most 12 characters and its
  // ending zero. The size comes from `bytes` and may be 0.
  const std::uint32_t record = guest_buffer(14);
  poke_text(record, name);
  wr8(record + 13, code);
  game_call<GameFn::resource_register_loose_file>(kResourceSet, record,
                                                  static_cast<std::uint32_t>(bytes.size()));
}
