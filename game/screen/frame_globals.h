// The game's 8-bit frame and its way to video memory, as globals at fixed
// guest addresses: the description of the frame, the address of every frame
// row, the dirty span of every row, the flags shared with the software
// cursor and the palette fade, the video driver table and the state of the
// banked VESA driver behind it. Every routine that draws, marks or flushes
// finds the frame through these.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/machine/guest_memory.h"

// ScreenInfo: pitch (bytes from one row to the next, also the width), height
// in rows, size in bytes and the guest address of row 0. The frame address
// comes from the data image; the other three are written by video_startup.
inline constexpr std::uint32_t kScreenInfo = 0x505340;
inline constexpr std::uint32_t kScreenPitch = kScreenInfo + 0;
inline constexpr std::uint32_t kScreenHeight = kScreenInfo + 4;
inline constexpr std::uint32_t kScreenSize = kScreenInfo + 8;
inline constexpr std::uint32_t kScreenFrame = kScreenInfo + 12;

// The game's own frame in its own mode: 640 x 480 bytes.
inline constexpr std::uint32_t kFrameWidth = 640;
inline constexpr std::uint32_t kFrameHeight = 480;
inline constexpr std::uint32_t kFrameBytes = kFrameWidth * kFrameHeight;

// The guest address of every frame row (entry y = frame + y * pitch).
inline constexpr std::uint32_t kRowStartTable = 0x550350;
// Entries of the row-start table and of each DirtyRows array.
inline constexpr std::uint32_t kFrameTableRows = 1024;

// Copy of the driver's bank step, read by the movie player.
inline constexpr std::uint32_t kBankStepCopy = 0x551350;

// Flags and the visible rectangle of the software cursor.
inline constexpr std::uint32_t kCursorDrawn = 0x551354;
// 1 while a routine writes video memory or the DAC; the mouse handler then
// only records a move, and the palette fade step waits.
inline constexpr std::uint32_t kVideoBusy = 0x551358;
// Non-zero while a palette fade runs; the flush then copies nothing.
inline constexpr std::uint32_t kPaletteFadeState = 0x55135C;
inline constexpr std::uint32_t kCursorLeft = 0x551364;
inline constexpr std::uint32_t kCursorTop = 0x551368;
inline constexpr std::uint32_t kCursorVisibleWidth = 0x55136C;
inline constexpr std::uint32_t kCursorVisibleHeight = 0x551370;
// Guest address of the shape pixel drawn at the visible top-left corner.
inline constexpr std::uint32_t kCursorFirstPixel = 0x551374;
inline constexpr std::uint32_t kCursorClippedColumns = 0x551378;
inline constexpr std::uint32_t kCursorClippedBytes = 0x55137C;

// DirtyRows: per row the lowest dirty x and the end of the span (first x past
// it), both multiples of 4 and signed. A row is empty when its end is not
// above its lowest x.
inline constexpr std::uint32_t kDirtyLow = 0x551380;
inline constexpr std::uint32_t kDirtyEnd = 0x552380;
inline constexpr std::uint32_t kEmptyLow = 0xFFFF;
inline constexpr std::uint32_t kEmptyEnd = 0;

// The video bytes under the visible cursor, rows of the full shape width.
inline constexpr std::uint32_t kCursorSavedBackground = 0x553380;

// VideoDriver: eight guest code addresses from the data image, called through
// the guest-to-host map with arguments and results in registers.
inline constexpr std::uint32_t kDriverSetUp = 0x557416;
inline constexpr std::uint32_t kDriverShutDown = 0x55741A;
inline constexpr std::uint32_t kDriverSetMode = 0x55741E;
inline constexpr std::uint32_t kDriverCopySpan = 0x557422;
inline constexpr std::uint32_t kDriverSelectBank = 0x557426;
inline constexpr std::uint32_t kDriverDrawCursorRow = 0x55742E;
inline constexpr std::uint32_t kDriverRestoreCursorRow = 0x557432;

// The cursor's saved background ends where the driver table begins.
inline constexpr std::uint32_t kCursorSavedBackgroundBytes = kDriverSetUp - kCursorSavedBackground;

// VesaState, the banked VESA driver's globals.
// The bank last selected, 0xFFFFFFFF when unknown.
inline constexpr std::uint32_t kCurrentBank = 0x557436;
inline constexpr std::uint32_t kUnknownBank = 0xFFFFFFFF;
// Bank numbers per window: WinSize / WinGranularity.
inline constexpr std::uint32_t kBankStep = 0x55743A;
inline constexpr std::uint32_t kWindowSize = 0x55743E;
// Window segment * 16 + window size.
inline constexpr std::uint32_t kWindowEnd = 0x557442;
// 16-bit selector of the driver's DOS block, 0 while none is allocated.
inline constexpr std::uint32_t kDosBlockSelector = 0x557446;
// 16-bit window numbers: BX of int 10h 4F05h to select the write window's
// position, 0100h + that to read it, and the window that reads.
inline constexpr std::uint32_t kWriteWindow = 0x557448;
inline constexpr std::uint32_t kWriteWindowQuery = 0x55744A;
inline constexpr std::uint32_t kReadWindow = 0x55744C;
// DPMI real-mode call structure (function 0300h layout).
inline constexpr std::uint32_t kRealModeCall = 0x55744E;
inline constexpr std::uint32_t kRealModeCallEdi = kRealModeCall + 0x00;
inline constexpr std::uint32_t kRealModeCallEcx = kRealModeCall + 0x18;
inline constexpr std::uint32_t kRealModeCallEax = kRealModeCall + 0x1C;
inline constexpr std::uint32_t kRealModeCallEs = kRealModeCall + 0x22;
inline constexpr std::uint32_t kRealModeCallSp = kRealModeCall + 0x2E;
inline constexpr std::uint32_t kRealModeCallSs = kRealModeCall + 0x30;
// Row tables of the screen behind the window: for each of 480 rows the
// window address of its first byte and its bank, bit 15 of the bank set when
// the row runs past the window end. The double-pitch pair places rows twice
// as far apart, for two bytes per pixel.
inline constexpr std::uint32_t kVideoRows = kFrameHeight;
inline constexpr std::uint32_t kRowAddresses = 0x557484;
inline constexpr std::uint32_t kRowBanks = 0x557C04;
inline constexpr std::uint32_t kWideRowAddresses = 0x5585E8;
inline constexpr std::uint32_t kWideRowBanks = 0x558D68;
inline constexpr std::uint32_t kRowCrossesWindowEnd = 0x8000;

// 0xFFFFFFFF after a successful video_startup.
inline constexpr std::uint32_t kVideoStarted = 0x5594E8;

// The video side's memory that the mouse handler touches, locked by
// video_startup: the cursor, bank and mouse handler code, and the data from
// ScreenInfo up to the double-pitch row tables.
inline constexpr std::uint32_t kLockedVideoCode = 0x434600;
inline constexpr std::uint32_t kLockedVideoCodeBytes = 1075;
inline constexpr std::uint32_t kLockedVideoData = kScreenPitch;
inline constexpr std::uint32_t kLockedVideoDataBytes = 340648;

// The frame rows that the tables describe: the height, at most the tables'
// 1024 rows, none when it is negative.
inline std::uint32_t frame_table_rows() {
  const std::int32_t height = rds32(kScreenHeight);
  if (height <= 0) return 0;
  return std::min(static_cast<std::uint32_t>(height), kFrameTableRows);
}
