// The guest machine of a benchmark that draws or flushes: the game's flat
// segments and the video side started on the runtime's VESA mode through the
// tests' video fixture. Made once; the program ends when video_startup fails.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "bench/support/guest_machine.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "tests/support/video_fixture.h"

inline void start_video_machine() {
  static bool started = false;
  if (started) return;
  prepare_guest_machine();
  rt_bind_guest_map();
  rt_load_segment(SegmentRegister::cs, kFlatCodeSelector);
  rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
  rt_load_segment(SegmentRegister::es, kFlatDataSelector);
  rt_load_segment(SegmentRegister::ss, kFlatDataSelector);
  if (!VideoFixture::start()) {
    std::fprintf(stderr, "video_startup failed\n");
    std::exit(1);
  }
  started = true;
}
