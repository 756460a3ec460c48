// SIGTERM and SIGINT end the process, at once whatever it is doing (also
// while it waits in a library call, an error box, that would otherwise hold
// the request back), or, while the program defers them, at the next point
// where it can end in order.
#pragma once

// From now on SIGTERM and SIGINT run `last_words` (in the signal handler:
// async-signal-safe code only) and end the process with exit status 128 + the
// signal's number. A helper process that a library forks (the error box on
// X11) ends with its parent, silently.
void end_process_on_termination_signals(void (*last_words)(int signal));

// While deferred, the first SIGTERM or SIGINT is only noted, for the program
// to end by itself (noted_termination_signal); a second one ends the process
// at once as above. Not deferred, the first one does.
void defer_termination_signals(bool deferred);

// The signal noted while the signals were deferred, 0 when none was.
int noted_termination_signal();
