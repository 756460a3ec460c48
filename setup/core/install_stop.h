// Stopping a running installation: the window's Stop and the stopping signals
// ask for it from any thread, and the installation stops at its next write,
// removes what it wrote and ends as a failed write ends it.
#pragma once

// Asks the installation that runs, or the next one to start, to stop.
// Async-signal-safe: a signal handler may call it.
void request_install_stop();

// True from a request until the installation that runs has ended.
bool install_stop_requested();

// Counts as a running installation while it lives; the last one to end
// forgets the request.
class RunningInstallation {
 public:
  RunningInstallation();
  ~RunningInstallation();
  RunningInstallation(const RunningInstallation&) = delete;
  RunningInstallation& operator=(const RunningInstallation&) = delete;
};

// Asks for a stop, waits until no installation runs any more (each has
// removed what it wrote and said so), then ends the process with the exit
// code, at once when none runs.
[[noreturn]] void stop_installations_and_exit(int exit_code);
