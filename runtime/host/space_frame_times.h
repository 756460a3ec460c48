// The slowest frames of the space screens, as a player would feel them: a
// part of the pace report (MX_PACE_REPORT, runtime/host/pace_report.h).
//
// While the variable is set, each frame of the space frame loop is timed on
// the host clock from the start of its 3D pass to its flush, before the
// pacing waits for the game clock: the frame's own work. At the end of the
// run the slowest frame at each scale of the high-resolution pass (1 when no
// pass opened) is logged as a share of the space frame period, an 18th of a
// second. The frames are counted too, and among them those that begin a
// view pass of the loop: such a frame's time step is one clock unit however
// long it took, so that motion in a scene whose every frame begins a pass
// follows the frames rather than the clock. Without the variable nothing is
// timed or counted.
#pragma once

// The space frame loop's 3D pass starts, at this pass scale.
void space_frame_started(int scale);
// The space frame loop starts a view pass: its next frame begins it.
void space_view_pass_started();
// The space frame loop's frame is flushed.
void space_frame_flushed();
// Logs the frames counted and the slowest frame at each scale that had
// frames.
void log_space_frame_times();
// Forgets the frames timed and reads the variable again.
void reset_space_frame_times();
