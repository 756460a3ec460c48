/*
 * Scales progress to permille and posts only changes, which spares the queue repeated values.
 */
#include "setup/window_model/progress_poster.h"

#include <algorithm>

int progress_permille(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  // 128 bits keep done * 1000 from overflowing; 1 of 3 gives 333.
  const unsigned __int128 permille = static_cast<unsigned __int128>(done) * 1000 / total;
  return static_cast<int>(std::min<unsigned __int128>(permille, 1000));
}

void ProgressPoster::operator()(std::uint64_t done, std::uint64_t total) {
  const int permille = progress_permille(done, total);
  if (permille == last_) return;
  last_ = permille;
  queue_.post(ProgressMessage{permille});
}
