// Register routines over the DOS extender's interrupt services: hooking and
// restoring a protected-mode vector, and the virtual interrupt state.
#pragma once

// al = vector, cx:ebx = selector:offset of the new protected-mode handler.
// Answers cx:ebx = the handler it replaced and edx = the real-mode vector
// (segment << 16 | offset); ah = 25h; esi, edi, ds and es are kept.
void hook_interrupt_vector();

// al = vector, cx:ebx = selector:offset to set. Answers ebx = the edx that
// came in and edx = the ebx that came in; ah = 25h; ds is kept.
void restore_interrupt_vector();

// Answers ax = 0900h with al = the previous virtual interrupt state.
void disable_virtual_interrupts();

// int 31h with the caller's registers: `issue_dpmi_call`, and
// `restore_virtual_interrupts` with ax = the word that
// `disable_virtual_interrupts` answered (0900h keeps interrupts disabled,
// 0901h enables them).
void issue_dpmi_call();
