/*
 * Advances the counter before reporting, so callbacks see the new sum.
 */
#include "setup/core/progress.h"

void progress_add(Progress& progress, std::uint64_t count) {
  progress.done += count;
  if (progress.callback) progress.callback(progress.done, progress.total);
}
