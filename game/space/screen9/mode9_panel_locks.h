// Locking the mode-9 panels while the game takes the controls away: the
// button that leaves the space screens goes inactive and the third button
// answers with the locked-panel click. Both ask for a full redraw.
#pragma once

void mode9_lock_panels();
void mode9_unlock_panels();
