// What the screens hand the dialogue engine for their conversations.
#pragma once

#include <cstdint>

// The engine's location number of the game-mode screens.
inline constexpr std::int32_t kScreensLocation = 95;
// A conversation without a participant of the engine's, and without a voice
// sample (-1 in the voice values).
inline constexpr std::int32_t kNoConversationParticipant = 0;
inline constexpr std::int32_t kNoConversationVoice = -1;
// The request's object word when no request is pending.
inline constexpr std::int16_t kNoRequestWord = -1;
