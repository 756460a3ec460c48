/*
 * Checks how a loaded LE image is recognised as the game's. Each case changes a minimal
 * executable, which is then built, written to a temporary file and loaded by the real loader
 * before game_executable_fault judges it. The cases probe the entry point, the code range and the
 * data range, mostly right at their limits.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "runtime/machine/game_executable.h"
#include "runtime/machine/le_loader.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/le_image_builder.h"

namespace {

constexpr std::uint32_t kCode = kLeObjectReadable | kLeObjectExecutable;
// Also given to objects in the code range, to show that code counts only where it is executable.
constexpr std::uint32_t kData = kLeObjectReadable | kLeObjectWritable;

// A loadable image, changed from the smallest game executable; `fault` is
// what the check finds wrong with it, empty for the game's.
struct ImageCase {
  const char* name;
  std::function<void(LeExecutable&)> change;
  std::string fault;
};

// Takes guest addresses with an exclusive end. The image is placed 0x400000 above its relocation
// bases, so a guest base of 0x490000 is stored as 0x90000.
LeObject object_from(std::uint32_t guest_base, std::uint32_t guest_end, std::uint32_t flags) {
  return {.virtual_size = guest_end - guest_base, .relocation_base = guest_base - 0x400000,
          .flags = flags};
}

const std::string kCodeFault =
    "its code does not cover 00410003 to 004e8859, where the game's functions are";
const std::string kDataFault =
    "its objects do not cover 004f0004 to 006620e7, where the game's data is";

const ImageCase kImages[] = {
    {"TheGames", [](LeExecutable&) {}, ""},
    {"CodeInTwoObjects",
     [](LeExecutable& exe) {
       // The first object now ends at 0x410000 + 0x80000 = 0x490000, exactly where the added one
       // starts, so the two cover the code without a gap.
       exe.objects[0].virtual_size = 0x80000;
       exe.objects.push_back(object_from(0x490000, 0x4F0000, kCode));
     },
     ""},
    {"EntryInTheData",
     [](LeExecutable& exe) {
       // Objects are numbered from 1, so 2 is the data object at 0x4F0000 and the entry becomes
       // 0x4F0010.
       exe.eip_object = 2;
       exe.eip = 0x10;
     },
     "its entry 004f0010 is not in its code"},
    {"CodeNotExecutable", [](LeExecutable& exe) { exe.objects[0].flags = kData; },
     "its entry 00410003 is not in its code"},
    {"CodeEndsBeforeTheLastFunction",
     [](LeExecutable& exe) { exe.objects[0].virtual_size = 0x4E8859 - 0x410000; }, kCodeFault},
    {"CodeStartsAfterTheFirstFunction",
     [](LeExecutable& exe) {
       exe.objects[0].relocation_base += 0x10;
       // The object now starts at 0x410010, past the first function at 0x410003. The entry at
       // 0x410110 is still in code, so only the coverage can be at fault.
       exe.eip = 0x100;
     },
     kCodeFault},
    {"PartOfTheCodeInAnObjectNotExecutable",
     [](LeExecutable& exe) {
       exe.objects[0].virtual_size = 0x80000;
       exe.objects.push_back(object_from(0x490000, 0x4F0000, kData));
     },
     kCodeFault},
    {"DataEndsBeforeTheLastVariable",
     [](LeExecutable& exe) {
       // The last byte covered is 0x6620E6, one short of the address needed.
       exe.objects[1].virtual_size = 0x6620E7 - 0x4F0000;
       exe.esp = 0x100;
     },
     kDataFault},
    {"AGapInTheData",
     [](LeExecutable& exe) {
       // This object ends at 0x5F0000 and the next starts at 0x5F1000, which leaves a hole of
       // 0x1000 bytes.
       exe.objects[1].virtual_size = 0x100000;
       exe.esp = 0x100000;
       exe.objects.push_back(object_from(0x5F1000, 0x700000, kData));
     },
     kDataFault},
    {"DataOnlyInAnObjectPastTheSeventh",
     [](LeExecutable& exe) {
       exe.objects[1].virtual_size = 0x1000;
       exe.esp = 0x1000;
       // Five fillers outside the data range bring the count to seven, so the object holding the
       // rest of the data is the eighth; the data fault is expected even so.
       for (std::uint32_t i = 0; i < 5; ++i)
         exe.objects.push_back(object_from(0x800000 + i * 0x1000, 0x801000 + i * 0x1000, kData));
       exe.objects.push_back(object_from(0x4F1000, 0x700000, kData));
     },
     kDataFault},
};

class GameExecutableCheck : public GuestMachineTest,
                            public ::testing::WithParamInterface<ImageCase> {
 protected:
  void TearDown() override {
    std::remove(path_.c_str());
    GuestMachineTest::TearDown();
  }
  // The process id keeps test processes that run at the same time from writing the same file.
  std::string path_ = ::testing::TempDir() + "merix_game_image_" + std::to_string(getpid());
};

}  // namespace

TEST_P(GameExecutableCheck, FindsWhatMakesAnImageNotTheGames) {
  LeExecutable exe = minimal_game_executable();
  GetParam().change(exe);
  build_le_image(exe).write(path_);
  LeLoadResult image;
  // Every case must load, so that a fault comes from the check and not from a damaged image.
  ASSERT_EQ(rt_load_le_image(path_, image), LeLoadStatus::ok);
  EXPECT_EQ(game_executable_fault(image), GetParam().fault);
}

// The case names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Images, GameExecutableCheck, ::testing::ValuesIn(kImages),
                         [](const auto& image) { return std::string(image.param.name); });
