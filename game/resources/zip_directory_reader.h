// Reading the archive's member directory through the input buffer: the bytes
// of one stretch of the file of the handle at kArchiveHandle, whose first byte
// lies at the file offset kInputFileOffset.
#pragma once

#include <cstdint>

// ZipCentralRecord: the fixed part of a central-directory record, decoded.
inline constexpr std::uint32_t kCentralRecordSize = 44;
inline constexpr std::uint32_t kCentralFixedPartSize = 42;
inline constexpr std::uint32_t kCentralVersions = 0;
inline constexpr std::uint32_t kCentralFlags = 4;
inline constexpr std::uint32_t kCentralMethod = 6;
inline constexpr std::uint32_t kCentralTime = 8;
inline constexpr std::uint32_t kCentralDate = 10;
inline constexpr std::uint32_t kCentralCrc = 12;
inline constexpr std::uint32_t kCentralPackedSize = 16;
inline constexpr std::uint32_t kCentralSize = 20;
inline constexpr std::uint32_t kCentralNameLength = 24;
inline constexpr std::uint32_t kCentralExtraLength = 26;
inline constexpr std::uint32_t kCentralCommentLength = 28;
inline constexpr std::uint32_t kCentralDiskStart = 30;
inline constexpr std::uint32_t kCentralInternalAttributes = 32;
inline constexpr std::uint32_t kCentralExternalAttributes = 36;
inline constexpr std::uint32_t kCentralHeaderOffset = 40;

// The longest part of a field that zip_read_field reads into its buffer.
inline constexpr std::uint32_t kLongestFieldText = 143;

// Results of the directory routines.
inline constexpr std::uint32_t kFieldCut = 1;
inline constexpr std::uint32_t kSkipBeforeStart = 3;
inline constexpr std::uint32_t kDirectoryReadFailed = 51;

// Modes of zip_read_field.
inline constexpr std::uint32_t kFieldSkip = 0;

std::uint16_t read_le16(std::uint32_t p);
std::uint32_t read_le32(std::uint32_t p);
// Bytes delivered (fewer at the end of the file), or -1 when a read fails.
std::int32_t zip_read_bytes(std::uint32_t destination, std::uint32_t n);
// Mode 0 skips n bytes; modes 1 and 2 read up to 143 of them into the buffer
// as a text and skip the rest (result 1 when it was cut); other modes do
// nothing.
std::uint32_t zip_read_field(std::uint32_t n, std::uint32_t mode, std::uint32_t buffer);
// 0 with the record decoded, or 51 when the file holds no whole fixed part.
std::uint32_t zip_read_central_record(std::uint32_t out);
std::uint32_t zip_get_central_record(std::uint32_t out);
