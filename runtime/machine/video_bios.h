// int 10h: the video BIOS and its VESA extension.
#pragma once

void rt_int10_video_bios();
