// The int 21h functions that work on DOS handles: close, read, write, seek,
// device control, duplicate and the file's date and time. Handles 0 to 4 are
// the standard devices; files are host descriptors in the DOS handle table.
#pragma once

void dos_close();               // 3Eh
void dos_read();                // 3Fh
void dos_write();               // 40h
void dos_move_file_pointer();   // 42h
void dos_ioctl();               // 44h
void dos_duplicate_handle();    // 45h
void dos_file_date_and_time();  // 57h
