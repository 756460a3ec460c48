// The date and time functions of int 21h, from the host's local clock.
#pragma once

void dos_get_date();  // 2Ah
void dos_set_date();  // 2Bh
void dos_get_time();  // 2Ch
