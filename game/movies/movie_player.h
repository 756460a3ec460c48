// The open movie's `MoviePlayer` record: the file's headers as read at the
// open and a ring of chunk buffers that the chunk reader fills a piece at a
// time and from which the stream control takes one frame record after the
// other. Every number in a movie file is little-endian.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

namespace movie_file {
inline constexpr std::uint32_t kMagic = 0x20465646;  // "FVF "
inline constexpr std::uint32_t kFileHeaderBytes = 96;
inline constexpr std::uint32_t kVideoHeaderBytes = 44;
inline constexpr std::uint32_t kSoundHeaderBytes = 16;
inline constexpr std::uint32_t kChunkHeaderBytes = 16;
inline constexpr std::uint32_t kMaxChunkBytes = 0xF800;
inline constexpr std::uint32_t kChunkBufferBytes = 64000;
inline constexpr std::uint32_t kMaxFixedColours = 16;
// The frame header's fields that are read: the record length and the three
// offsets (picture, palette, sound), 18 bytes from the record's start.
inline constexpr std::uint32_t kFrameHeaderBytes = 18;
// The most the reader asks of the file in one step.
inline constexpr std::uint32_t kReadPieceBytes = 6144;
inline constexpr std::uint32_t kMaxSlots = 20;
}  // namespace movie_file

// The chunk header as it lies at the start of a chunk buffer.
class MovieChunk : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  // Frame records not yet taken; counted down by the reader.
  constexpr GuestField<std::uint16_t> frames_left() const { return field<std::uint16_t>(2); }
  constexpr GuestField<std::uint32_t> length() const { return field<std::uint32_t>(8); }
  // 0 = the last chunk of the file.
  constexpr GuestField<std::uint32_t> next_length() const { return field<std::uint32_t>(12); }
  constexpr std::uint32_t first_frame() const {
    return address() + movie_file::kChunkHeaderBytes;
  }
  // One past the last byte of the chunk; its length is taken no shorter than
  // its header and no longer than a chunk may be, so the end never leaves
  // the chunk buffer.
  std::uint32_t end() const;
};

// The start of a frame record.
class MovieFrameHeader : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  constexpr GuestField<std::uint32_t> length() const { return field<std::uint32_t>(2); }
  constexpr GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(6); }
  // 0 = none.
  constexpr GuestField<std::uint32_t> palette() const { return field<std::uint32_t>(10); }
  constexpr GuestField<std::uint32_t> sound() const { return field<std::uint32_t>(14); }
};

// One ring slot (22 bytes).
class MovieChunkSlot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 22;
  static constexpr std::uint16_t kFree = 0x7FFF;
  static constexpr std::uint16_t kFilled = 0x8000;
  static constexpr std::uint16_t kCurrent = 0x8001;
  // No further chunk, or a short read.
  static constexpr std::uint16_t kEnd = 0x7FF1;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> previous() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> buffer() const { return field<std::uint32_t>(8); }
  // The next frame record to hand out.
  constexpr GuestField<std::uint32_t> cursor() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint16_t> state() const { return field<std::uint16_t>(16); }
  MovieChunk chunk() const { return MovieChunk(buffer().get()); }
  MovieChunkSlot next_slot() const { return MovieChunkSlot(next().get()); }
};

// `MoviePlayer` (664 bytes, zeroed at allocation).
class MoviePlayer : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 664;
  static constexpr std::uint32_t kReadSlotOffset = 452;
  using GuestRecord::GuestRecord;

  constexpr MovieChunkSlot slot(std::uint32_t index) const {
    return record<MovieChunkSlot>(MovieChunkSlot::kBytes * index);
  }
  constexpr GuestField<std::uint32_t> slot_count() const { return field<std::uint32_t>(440); }
  constexpr GuestField<std::int32_t> stream() const { return field<std::int32_t>(444); }
  constexpr GuestField<std::uint32_t> read_slot() const {
    return field<std::uint32_t>(kReadSlotOffset);
  }
  constexpr GuestField<std::uint32_t> write_slot() const { return field<std::uint32_t>(456); }

  // The file header's copy.
  constexpr GuestField<std::uint32_t> magic() const { return field<std::uint32_t>(460); }
  constexpr GuestField<std::uint32_t> first_chunk_offset() const { return field<std::uint32_t>(476); }
  constexpr GuestField<std::uint32_t> check_chunk_offset() const { return field<std::uint32_t>(480); }
  constexpr GuestField<std::uint32_t> video_header_offset() const { return field<std::uint32_t>(484); }
  constexpr GuestField<std::uint32_t> sound_header_offset() const { return field<std::uint32_t>(488); }
  constexpr std::uint32_t file_header() const { return address() + 460; }

  // The video header's copy.
  constexpr std::uint32_t video_header() const { return address() + 556; }
  // 0 = grey movie.
  constexpr GuestField<std::uint8_t> colour() const { return field<std::uint8_t>(558); }
  constexpr GuestField<std::uint16_t> width() const { return field<std::uint16_t>(562); }
  constexpr GuestField<std::uint16_t> height() const { return field<std::uint16_t>(564); }
  constexpr GuestField<std::uint32_t> frame_count() const { return field<std::uint32_t>(574); }
  constexpr GuestField<std::uint8_t> range_size() const { return field<std::uint8_t>(584); }
  constexpr GuestField<std::uint8_t> fixed_count() const { return field<std::uint8_t>(585); }
  constexpr GuestField<std::uint32_t> fixed_colours_offset() const {
    return field<std::uint32_t>(586);
  }

  // The sound header's copy.
  constexpr std::uint32_t sound_header() const { return address() + 600; }
  // Non-zero: the movie has sound.
  constexpr GuestField<std::uint16_t> has_sound() const { return field<std::uint16_t>(602); }

  constexpr std::uint32_t fixed_colours() const { return address() + 616; }

  MovieChunkSlot current_read_slot() const { return MovieChunkSlot(read_slot().get()); }
  MovieChunkSlot current_write_slot() const { return MovieChunkSlot(write_slot().get()); }
};

// The reader's state while a chunk is read piece by piece.
inline constexpr GuestField<std::uint32_t> kChunkReadLength{0x5897C8};
inline constexpr GuestField<std::uint32_t> kChunkReadDone{0x5897CC};
inline constexpr GuestField<std::uint32_t> kChunkReadPiece{0x5897D0};
// 1 while a chunk is being read piecewise.
inline constexpr GuestField<std::uint32_t> kChunkReading{0x5897D4};
