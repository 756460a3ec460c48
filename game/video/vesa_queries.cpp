/*
 * Asks the video BIOS about its version, a resident driver, the DAC and one mode's windows, and
 * brings the answers from real-mode memory into guest variables. Simple calls pass a Regs16 to
 * real_int86; calls with a buffer go through a DOS staging block that is allocated once and kept.
 * The version and driver queries share one stack-held information block and follow its real-mode
 * OEM pointer through the first-megabyte selector. The mode query works apart from these: it
 * allocates its own DOS block, has the DPMI host simulate the interrupt and frees the block again.
 */
#include "game/video/vesa_queries.h"

#include "game/binding/game_function.h"
#include "game/screen/pc_interrupts.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint16_t kControllerInformation = 0x4F00;
constexpr std::uint16_t kResidentDriverInformation = 0x4F0F;
constexpr std::uint16_t kDriverQueryKey = 0x1234;
constexpr std::uint16_t kDacWidth = 0x4F08;

// The DOS block that vesa_call_with_buffer stages through.
constexpr std::uint32_t kStagingSelector = 0x611608;
// dos_alloc_block fills these cells. The selector and offset serve the copies, the segment and
// real offset the BIOS.
constexpr std::uint32_t kStagingOffset = 0x611604;
constexpr std::uint32_t kStagingSegment = 0x568A28;
constexpr std::uint32_t kStagingRealOffset = 0x61160C;
constexpr std::uint32_t kStagingBytes = 512;

// The controller information block: preset, expected signature, fields.
constexpr std::uint32_t kInformationPreset = 0x501768;
// The preset is put into the block before the call, and the signature is what the block must begin
// with afterwards.
constexpr std::uint32_t kInformationSignature = 0x501770;
constexpr std::uint32_t kInformationSignatureBytes = 4;
constexpr std::uint32_t kVersionField = 4;
constexpr std::uint32_t kOemOffsetField = 6;
constexpr std::uint32_t kOemSegmentField = 8;
constexpr std::uint32_t kInformationBytes = 512;
// The high byte is the major version and the low byte the minor one, so 0x200 is 2.0. Versions up
// to and including it are returned as reported.
constexpr std::uint16_t kLastVersionTrusted = 0x200;
constexpr std::uint16_t kSubstitutedVersion = 0x0102;
// Read as a little-endian dword, the bytes 56 4F 52 54 spell V, O, R, T in memory order.
constexpr std::uint32_t kVortOem = 0x54524F56;  // "VORT"
constexpr std::uint32_t kOemCopyBytes = 80;

// The DOS block and real-mode call structure of the mode query.
constexpr std::uint32_t kModeQueryLinear = 0x611704;
constexpr std::uint32_t kModeQueryStructure = 0x611710;
// 0x100 paragraphs are 4096 bytes.
constexpr std::uint16_t kModeQueryParagraphs = 0x100;
// Fields of the VESA mode information block: the attributes of windows A and B at +2 and +3, and
// the window granularity in KB at +4.
constexpr std::uint32_t kQueriedWindowAAttributes = kModeInfoCopy + 2;
constexpr std::uint32_t kQueriedWindowBAttributes = kModeInfoCopy + 3;
constexpr std::uint32_t kQueriedGranularity = kModeInfoCopy + 4;
constexpr std::uint8_t kUsableWindow = 3;

// The shift is the base-2 logarithm of 64 / granularity: 4 KB steps fit 16 times into 64 KB, hence
// 4. 64 KB and any value not listed give 0.
std::uint8_t bank_shift_of(std::uint16_t granularity_kb) {
  switch (granularity_kb) {
    case 1: return 6;
    case 2: return 5;
    case 4: return 4;
    case 8: return 3;
    case 16: return 2;
    case 32: return 1;
    default: return 0;
  }
}

// A window whose attributes say present and readable or writable.
std::uint8_t usable_window(std::uint32_t attributes_at) {
  // Bit 0 is present, bit 1 readable, bit 2 writable. 3, 5 and 7 are present plus at least one
  // access; 1 has no access and 6 is not present, so both give 0. The masked byte is written back,
  // so the stored mode information loses the higher attribute bits.
  const std::uint8_t attributes = rd8(attributes_at) & 7;
  wr8(attributes_at, attributes);
  return attributes == 3 || attributes == 5 || attributes == 7 ? kUsableWindow : 0;
}

// Locals of the controller information queries: the 512-byte block and a
// Regs16.
struct InformationQuery {
  // The register block follows the information block at +512, with 2 spare bytes after it. Zeroing
  // everything means registers that a query does not set go to the BIOS as 0.
  InformationQuery() : locals(kInformationBytes + Regs16::kBytes + 2) {
    guest_zero_range(locals.address(), kInformationBytes + Regs16::kBytes + 2);
  }
  std::uint32_t block() const { return locals.address(); }
  std::uint32_t regs() const { return locals.address() + kInformationBytes; }
  std::uint16_t ax() const { return rd16(regs()); }

  // 4F00h into the block; false without a VESA BIOS.
  bool ask() const {
    // The preset must be in place before the call, because vesa_call_with_buffer copies the block
    // down to DOS memory as well as back.
    game_call<GameFn::strncpy>(block(), kInformationPreset, kInformationSignatureBytes);
    wr16(regs(), kControllerInformation);
    game_call<GameFn::vesa_call_with_buffer>(regs(), block(), kInformationBytes);
    // Both tests are needed: the status shows that the function ran, the signature that the block
    // was filled in as expected.
    if (ax() != kVesaFunctionDone) return false;
    return game_call<GameFn::strncmp>(block(), kInformationSignature, kInformationSignatureBytes) == 0;
  }

  // The frame lives as long as the query object, so addresses from block() and regs() must not
  // outlive it.
  GuestFrame locals;
};

// A far pointer of real-mode segment:offset as selector and offset.
struct FarPointer {
  std::uint32_t selector;
  std::uint32_t offset;
};
// real_to_far_pointer writes through guest addresses, so its two results land in an 8-byte frame,
// selector at +0 and offset at +4, and are read out before the frame goes.
FarPointer real_far_pointer(std::uint16_t segment, std::uint16_t offset) {
  const GuestFrame out(8);
  game_call<GameFn::real_to_far_pointer>(out.address(), out.address() + 4,
                                         std::uint32_t{segment}, std::uint32_t{offset});
  return {rd32(out.address()), rd32(out.address() + 4)};
}

// DPMI through the run-time library's int386x, eax, ebx and ecx of the
// request cleared first.
Regs32 library_dpmi(const Regs32& request) {
  const GuestFrame locals(Regs32::kBytes + kSegRegsBytes);
  const std::uint32_t regs = locals.address();
  const std::uint32_t segments = regs + Regs32::kBytes;
  request.write(regs);
  game_call<GameFn::segread>(segments);
  // ES is made equal to DS so that a structure passed in ES:EDI, as the simulate call needs, is
  // found in the flat data segment.
  wr16(segments + SegRegsField::es, rd16(segments + SegRegsField::ds));
  game_call<GameFn::int386x>(kDpmiCallInterrupt, regs, regs, segments);
  return Regs32::read(regs);
}

}  // namespace

void vesa_call_with_buffer(std::uint32_t regs, std::uint32_t buffer, std::uint32_t length) {
  // A non-zero segment marks the staging block as already allocated.
  if (rd32(kStagingSegment) == 0) {
    game_call<GameFn::dos_alloc_block>(kStagingBytes, kStagingSelector, kStagingOffset,
                                       kStagingSegment, kStagingRealOffset);
  }
  const GuestFrame segments(kSegRegsBytes);
  guest_zero_range(segments.address(), kSegRegsBytes);
  wr16(segments.address() + SegRegsField::es, rd16(kStagingSegment));
  // Offset 10 is DI, so whatever the caller had there is replaced; ES comes from the separate
  // segment block.
  wr16(regs + 10, rd16(kStagingRealOffset));
  game_call<GameFn::far_copy_to>(rd32(kStagingSelector), rd32(kStagingOffset), buffer, length);
  game_call<GameFn::real_int86x>(kVideoLibraryBios, regs, regs, segments.address());
  // The copy back is made whatever the BIOS answered; callers judge success by AX in `regs`.
  game_call<GameFn::far_copy_from>(buffer, rd32(kStagingSelector), rd32(kStagingOffset), length);
}

std::uint32_t vesa_version() {
  const InformationQuery query;
  if (!query.ask()) return 0;
  const std::uint32_t version = query.block() + kVersionField;
  if (rd16(version) <= kLastVersionTrusted) return rd16(version);
  const FarPointer oem = real_far_pointer(rd16(query.block() + kOemSegmentField),
                                          rd16(query.block() + kOemOffsetField));
  // A BIOS reporting 0x300 with this OEM string therefore counts as 0x0102, which keeps it below
  // the 2.0 test in video_config_load.
  if (game_call<GameFn::far_peek32>(oem.selector, oem.offset) == kVortOem)
    wr16(version, kSubstitutedVersion);
  return rd16(version);
}

std::uint32_t vesa_driver_query() {
  const InformationQuery query;
  if (!query.ask()) return 0;
  const FarPointer oem = real_far_pointer(rd16(query.block() + kOemSegmentField),
                                          rd16(query.block() + kOemOffsetField));
  const GuestFrame oem_copy(kOemCopyBytes);
  // The OEM string lies in real-mode memory and strncmp needs a near address, so it is copied to
  // the stack first.
  game_call<GameFn::far_copy_from>(oem_copy.address(), oem.selector, oem.offset, kOemCopyBytes);
  if (game_call<GameFn::strncmp>(oem_copy.address(), kDriverSignature, kDriverSignatureBytes) != 0)
    return 0;

  // The register block of the first query is reused; writing all seven fields clears what the BIOS
  // left in it.
  Regs16 request;
  request.ax = kResidentDriverInformation;
  request.bx = kDriverQueryKey;
  request.write(query.regs());
  game_call<GameFn::real_int86>(kVideoLibraryBios, query.regs(), query.regs());
  const Regs16 answer = Regs16::read(query.regs());
  if (answer.ax != kVesaFunctionDone) return 0;
  // The driver answers with its record's real-mode address in DX:BX. The record is copied to one
  // fixed place, so each successful query overwrites the last.
  const FarPointer record = real_far_pointer(answer.dx, answer.bx);
  game_call<GameFn::far_copy_from>(kResidentDriverRecord, record.selector, record.offset,
                                   kResidentDriverRecordBytes);
  return kResidentDriverRecord;
}

std::uint32_t vesa_set_dac_width(std::uint32_t bits) {
  const GuestFrame regs(Regs16::kBytes);
  Regs16 request;
  request.ax = kDacWidth;
  // BH carries the width and BL stays 0, which selects "set": 6 bits give BX 0x0600.
  request.bx = static_cast<std::uint16_t>((bits & 0xFF) << 8);
  request.write(regs.address());
  game_call<GameFn::real_int86>(kVideoLibraryBios, regs.address(), regs.address());
  return rd16(regs.address()) == kVesaFunctionDone ? 1 : 0;
}

std::uint32_t vesa_get_mode_info(std::uint32_t mode) {
  Regs32 allocate;
  allocate.eax = 0x0100;
  allocate.ebx = kModeQueryParagraphs;
  const Regs32 block = library_dpmi(allocate);
  const std::uint16_t segment = low_word(block.eax);
  const std::uint16_t selector = low_word(block.edx);

  using Field = RealModeCallField;
  // A segment times 16 is its linear address: 0x2345 gives 0x23450.
  wr32(kModeQueryLinear, std::uint32_t{segment} << 4);
  // The zeros matter: DI 0 makes ES:DI the start of the block, and SS:SP 0 lets the DPMI host
  // supply the real-mode stack.
  guest_zero_range(kModeQueryStructure, kRealModeCallBytes);
  wr32(kModeQueryStructure + Field::eax, kVbeModeInformation);
  wr32(kModeQueryStructure + Field::ecx, mode & 0xFFFF);
  wr16(kModeQueryStructure + Field::es, segment);
  Regs32 simulate;
  // DPMI 0300h simulates a real-mode interrupt: BL is its number, ES:EDI the register structure,
  // and CX 0 means no stack words are copied.
  simulate.eax = 0x0300;
  simulate.ebx = kVideoLibraryBios;
  simulate.edi = kModeQueryStructure;
  library_dpmi(simulate);
  // The BIOS answer lies in the structure; the registers returned by library_dpmi belong to the
  // DPMI call itself.
  const std::uint16_t result = low_word(rd32(kModeQueryStructure + Field::eax));

  // This copy has to come before the release below, after which the DOS block is no longer ours to
  // read.
  game_call<GameFn::memcpy>(kModeInfoCopy, rd32(kModeQueryLinear), kModeInfoCopyBytes);
  Regs32 release;
  release.eax = 0x0101;
  release.edx = selector;
  library_dpmi(release);

  wr8(kBankShift, 0);
  wr8(kBankShift, bank_shift_of(rd16(kQueriedGranularity)));
  wr8(kWindowAUsable, usable_window(kQueriedWindowAAttributes));
  wr8(kWindowBUsable, usable_window(kQueriedWindowBAttributes));
  return result;
}
