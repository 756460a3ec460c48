// The scenes of a location: one `LocationScene` per view of the location,
// with its `LocationPlacement`, the attribute block that the scene set-up
// reads. All values are little-endian guest words.
#pragma once

#include <cstdint>

// Heads of the `ListNode` chains of `LocationScene`s, in the order of the
// scene index: the current location's and location 0's.
inline constexpr std::uint32_t kCurrentLocationScenes = 0x61154C;
inline constexpr std::uint32_t kGlobalScenes = 0x611550;

// The scene set up last: its `LocationScene` (0 none) and number (-1 none),
// and the number of the location whose scene list is loaded (-1 none).
inline constexpr std::uint32_t kCurrentSceneRecord = 0x611544;
inline constexpr std::uint32_t kLastSceneNumber = 0x5683C4;
inline constexpr std::uint32_t kLoadedLocationNumber = 0x5683CC;

// `LocationScene` (48 bytes and 4 per object id).
inline constexpr std::uint32_t kSceneNumber = 0;  // i32
inline constexpr std::uint32_t kSceneObjectCount = 4;
inline constexpr std::uint32_t kScenePlacement = 8;
inline constexpr std::uint32_t kSceneObjects = 44;  // count x ObjectRef
inline constexpr std::uint32_t kSceneHeaderBytes = 48;

// `LocationPlacement` (36 bytes).
inline constexpr std::uint32_t kPlacementBytes = 36;
// i16: the scene number; -1 suppresses the entry action.
inline constexpr std::uint32_t kPlacementId = 0;
// The entry action: the object acted on (-1 none), the signed index of its
// kind, the actor, the tool, and x and y.
inline constexpr std::uint32_t kPlacementActionObject = 4;
inline constexpr std::uint32_t kPlacementActionKind = 8;
inline constexpr std::uint32_t kPlacementActor = 12;
inline constexpr std::uint32_t kPlacementTool = 16;
inline constexpr std::uint32_t kPlacementX = 20;
inline constexpr std::uint32_t kPlacementY = 24;
// i16 each: the text entries to select, -1 none.
inline constexpr std::uint32_t kPlacementFirstText = 28;
inline constexpr std::uint32_t kPlacementSecondText = 30;
// Bytes: not 0 hides every object; the panel's button and state, -1 keeps
// them.
inline constexpr std::uint32_t kPlacementObjectsHidden = 32;
inline constexpr std::uint32_t kPlacementPanelButton = 33;
inline constexpr std::uint32_t kPlacementPanelState = 34;
