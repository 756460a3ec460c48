// The bytes of a saved game's data file as the game writes it: the
// signature, then each chunk as its tag, its length (which counts itself and
// the data) and its data; and the chunk table of the tests' image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/registry/game_functions.h"
#include "game/shell/saved_games.h"

// The signature that both the writer's and the reader's text hold.
inline constexpr char kSignatureText[] = "SAVEGAME01";

// The tag of chunk `chunk` in the chunk table of the tests' image.
inline std::uint32_t save_chunk_tag(std::uint32_t chunk) { return 0x4B4E0030 + chunk; }

// The serializers the chunk table names, in its order.
inline constexpr GameFn kSaveChunkSerializers[kSaveChunkCount] = {
    GameFn::scene_state_serialize,     GameFn::dialogue_tables_serialize,
    GameFn::misc_globals_serialize,    GameFn::serialize_area_flags,
    GameFn::space_state_serializer,    GameFn::world_serialize_chunk,
    GameFn::movie_catalogue_serialize, GameFn::library_save_chunk,
    GameFn::message_log_serialize,
};

// Pokes the chunk table: chunk i's tag and its serializer's guest address.
void poke_save_chunk_table();

// One chunk, its length as given.
std::string saved_game_chunk(std::uint32_t tag, std::uint32_t length, const std::string& data);

// A whole data file: the signature, then chunk i with the tag
// save_chunk_tag(i) and the data `chunk_data[i]`.
std::string saved_game_file(const std::vector<std::string>& chunk_data);
