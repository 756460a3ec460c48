// The run fills through which the compressed-picture decoders store their
// runs, the unrolled word stores, and the remap of the whole frame through a
// colour map. The fills store every word themselves: they only answer, in a
// register, the entry of the unrolled stores that would store a run's last
// words, and write no variable to call it through. They store the 32-bit
// pattern in eax word by word, so each byte receives the pattern byte of its
// place in its word store; a count of 0 or less stores nothing and leaves
// every register.
#pragma once

#include <cstdint>

// Register routines.
// eax = pattern, ecx = count, edi = destination: stores whole words, an
// unaligned head word first, so up to 3 bytes after the run may receive
// pattern bytes too. Answers edi + count; ebx = the bytes of the last part
// (the tail after the head word and the 128-byte blocks, or the whole count
// when the head word covered the run); ecx = the unrolled-store entry that
// stores the tail, or the count left after the head word when it covered
// the run.
void fill_run_words();
// eax = pattern, ecx = count, edi = destination: stores exactly the run: an
// unaligned head word, whole words, then a 16-bit value and a byte for the
// last 1 to 3 bytes. Answers edi + count; ecx = those last bytes (0 to 3);
// for runs of 4 bytes or more edx = the bytes left after the head word and
// the 128-byte blocks and esi = the unrolled-store entry that stores their
// words.
void fill_run_exact();
// eax = pattern, edi = base: the entry before the last N of 32 word stores
// (one body for all 33 entries) stores eax into the N words from edi on.
// Keeps every register.
void store_words_unrolled();

// Replaces every byte b of the pitch x height bytes from the frame address by
// table[b]. Marks nothing dirty.
void remap_frame(std::uint32_t table);
