// int 2Fh: the multiplex probes and the CD-ROM extension's functions.
#pragma once

void rt_int2f_multiplex();
