#include "runtime/host/hires_pass.h"

// No high-resolution pass can be opened yet, so there is never a picture to
// lay over the frame nor one to save; the presenter shows the frame alone.

bool rt_compose_hires_overlay(HiresPicture& /*picture*/) { return false; }

void rt_save_hires_shot() {}
