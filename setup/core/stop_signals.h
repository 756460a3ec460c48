// The signals that stop setup in a terminal: SIGINT, SIGTERM and SIGHUP. The
// first stops a running installation at its next write; once it has removed
// what it wrote, the process ends with 128 + the signal's number (at once
// when no installation runs). A second one ends the process at once.
#pragma once

// Installs the handlers and the thread that acts on them.
void stop_installations_on_signals();

// The exit code: `exit_code` when no stopping signal has arrived; else the
// process ends as the signal ends it and this does not return.
int exit_code_unless_signalled(int exit_code);
