// int 21h: the DOS services, registers in and out through the CPU record.
#pragma once

void rt_int21_dos();
