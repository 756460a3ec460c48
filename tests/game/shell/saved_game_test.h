// A guest machine for saved games: drives C: and D: in a temporary game root,
// the library, the shell service fakes, and an image that holds the file
// names, open modes, signature, debug texts and the chunk table with nine
// tags. The nine serializers the table names are fakes that write and read
// bytes of their own; the busy cursor, the mode-0 screen's release and the
// fade are fakes that note their calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/shell/saved_games.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

// The texts of the image that messages are told by.
inline constexpr std::uint32_t kTagUnreadMessage = 0x4F0044;
inline constexpr std::uint32_t kWrongTagMessage = 0x4F005C;
inline constexpr std::uint32_t kBadLengthMessage = 0x4F0073;
inline constexpr std::uint32_t kChunkFailedMessage = 0x4F0091;
inline constexpr std::uint32_t kLoadFailedMessage = 0x4F00B2;
inline constexpr std::uint32_t kSerializerFailedMessage = 0x4F0129;
inline constexpr std::uint32_t kSaveFailedMessage = 0x4F015A;
// The writer's data-file name format, "%sGAME%d.SAV".
inline constexpr std::uint32_t kWriterNameFormat = 0x4F00D3;

// The game directory text, "C:\\" unless a test sets another.
inline constexpr std::uint32_t kGameDirectory = 0x589560;

// Where the current location record lies, and the location number it holds
// before a load.
inline constexpr std::uint32_t kLocationRecord = 0xA10000;
inline constexpr std::uint32_t kLocationBefore = 5;

// One serializer fake: its state, which it writes and which a load's
// applying pass replaces with the bytes read (its checking pass reads them and
// changes nothing), how it reads, and what it saw.
struct FakeSerializer {
  std::string data;           // written at size 0; a read expects the same
  bool fails = false;         // answers -1 at once
  bool fails_applying = false;  // answers -1 in a load's applying pass only
  std::int32_t misread = 0;   // bytes read beyond (or, negative, short of) its size
  std::uint32_t location = 0; // when not 0, an applying read leaves it as the location number
  std::function<void()> after_check;  // when set, runs at the end of its checking read
  std::vector<std::int32_t> sizes;  // the size of every call
  std::string read;                 // the bytes of its last applying read
};

extern std::array<FakeSerializer, kSaveChunkCount> g_serializers;

// The neighbours' calls and the serializers' reads, in order: "busy 1",
// "release 1", "fade 2 3", "check <chunk> <size>" (the checking pass),
// "read <chunk> <size>" (the applying pass).
extern std::vector<std::string> g_events;

// Sets up a guest machine for saved games as SavedGameTest does, but for the
// current location: the image, the neighbours' fakes, and the serializers'
// fakes with their data, all of them but the serializers `built`, which stay
// the game's own.
void set_up_saved_games(GameFunctionFakes& fakes, std::initializer_list<GameFn> built = {});

class SavedGameTest : public CrtTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The data file that save_game writes with the serializers' data: the
  // signature, then every chunk as its tag, its length and its data.
  static std::string saved_game_bytes();
  static std::string chunk_bytes(std::uint32_t tag, std::uint32_t length, const std::string& data);

  // The events of a load whose checking pass calls the serializers of the
  // chunks below `checked`: busy cursor, the checks, then for a file `applied`
  // the release, the fade and every chunk's applying read, busy cursor off.
  // Empty chunks call no serializer.
  static std::vector<std::string> load_events(std::uint32_t checked, bool applied);
  static std::vector<std::string> complete_load_events() {
    return load_events(kSaveChunkCount, true);
  }

  // The 279-byte description block, as a text of its bytes, and the bytes
  // of the 16-byte guards on either side of it.
  static std::string description_block();
  static void set_description_block(const std::string& bytes);
  static std::string block_guards();

  // Every file in the installation's root (drive C:) by name.
  std::map<std::string, std::string> installed_files() const;
  // The bytes of a file in the installation's root.
  std::string installed_file(const std::string& name) const;
  void install_file(const std::string& name, const std::string& bytes) const;

  // save_game's result: 1 saved, 0 not.
  static std::int32_t save(std::int32_t slot);
  static std::int32_t load(std::int32_t slot);

  GameFunctionFakes fakes_;
};
