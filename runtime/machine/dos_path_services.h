// The int 21h functions that take DOS paths or search folders. Each reads its
// arguments from the CPU record and answers in it, DOS style.
#pragma once

void rt_dos_open(bool create);  // 3Ch create, 3Dh open
void dos_make_directory();      // 39h
void dos_remove_directory();    // 3Ah
void dos_change_directory();    // 3Bh
void dos_delete_file();         // 41h
void dos_file_attributes();     // 43h
void dos_current_directory();   // 47h
void dos_find_first();          // 4Eh
void dos_find_next();           // 4Fh
void dos_rename();              // 56h
