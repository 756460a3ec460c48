// The periodic pass over the active sound list that starts queued voices and
// keeps sounding ones fed. It runs before every free of the game's memory,
// from the dialog loop and from long loaders, and keeps every guest register
// and flag; a pass reached from inside a pass returns at once.
#pragma once

void sound_service();
