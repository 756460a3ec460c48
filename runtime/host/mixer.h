// The 32-voice mixer behind the sound driver's functions.
#pragma once

// Voices that are playing now.
int rt_count_active_voices();
