// The shot routines that look at the subject from a point of the scene: the
// ship AI's camera point, a point behind the subject toward its target, high
// above the ships, and a zoom from above the ships down to the subject.
#pragma once

// From the subject's camera point toward the subject; without a camera point
// nothing is placed. Nearer than the game's limit the 3D camera moves onto the
// subject's own position.
void camera_shot_from_camera_point();
// Behind the subject, tilted, looking toward its target; nothing is placed
// without a target, with itself as target or while either is fully faded.
void camera_shot_toward_target();
// High above the ships looking straight down.
void camera_shot_overview();
// From above the ships toward the subject, faster as the frames go on. It
// ends with the forced follow-up shot of the player's ship when the distance
// grows or falls below the game's limit, and starts over from above the ships
// after 300 frames.
void camera_shot_zoom_in();
