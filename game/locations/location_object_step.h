// The location screen's step of its objects in every pass of the dialog
// loop: area triggers, the hand-over of the player character, and the
// condition of the characters with their slow regain.
#pragma once

// Game function. Four phases: an object of the placed list whose walk area
// becomes known while its sprite walks sets off every trigger object of that
// area (until an action asks for a change of location); a player character
// that cannot act, is no character or stands in another view hands over to
// the next one able to act; the placed objects' condition state is brought
// up to date, those at or below their critical level regaining a point every
// 15 seconds; and a character off the scene that regains its ability to act
// comes back when it is in the current view.
void step_location_objects();
