/*
 * Both pointers lead to a function from the start, so a call made too early ends with a message.
 */
#include "runtime/machine/sound_card.h"

#include "runtime/machine/log.h"

SoundCard g_sound_card{
    []() -> int { rt_fatal("the machine has no sound card whose voices to count"); },
    [](const char*) { rt_fatal("the machine has no sound card to reset"); }};
