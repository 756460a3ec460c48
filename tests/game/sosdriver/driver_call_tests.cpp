// Calls into driver images: a fake driver bound in the map where the image's
// entry lands reads its function and parameters from the registers and
// answers as a driver would, with a far return.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/crt/guest_text.h"
#include "game/sosdriver/driver_calls.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sosdriver/sosdriver_test.h"

namespace {

// Registry entries that stand in for two driver images' entries.
constexpr GameFn kFakeDriver = GameFn::sos_detect_code_end;
constexpr GameFn kSecondFakeDriver = GameFn::sos_detect_code_begin;

constexpr std::uint32_t kDriverDataBase = 0x520000;
constexpr std::uint32_t kDriverDataBytes = 0x1000;

// What each fake driver call saw, and what it then does to the registers.
std::vector<GuestCpuState> g_driver_entries;
// Runs after the registers have been recorded, so a test sees what the driver was given. Empty
// means the fake returns at once.
std::function<void()> g_driver_answer;

void fake_driver() {
  g_driver_entries.push_back(g_cpu);
  if (g_driver_answer) g_driver_answer();
}

// Fixture that binds both fake entries to fake_driver. A test sets g_driver_answer, makes a call
// through game_call and then compares the recorded registers with the arguments.
class DriverCalls : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
    g_driver_entries.clear();
    g_driver_answer = {};
    // A descriptor's limit is the last valid offset, one less than the size: 0xFFF for 0x1000
    // bytes.
    data_selector_ = allocate_descriptor(kDriverDataBase, kDriverDataBytes - 1);
    // A different pattern in each register shows a swap as well as a loss, and the upper halves
    // show whether a call loads the full register or just its low word or byte.
    g_cpu.ebx = 0xB0B0B0B0;
    g_cpu.ecx = 0xC0C0C0C0;
    g_cpu.esi = 0x51515151;
    g_cpu.edi = 0xD1D1D1D1;
  }
  void TearDown() override { g_driver_answer = {}; }

  static std::uint32_t entry() { return guest_address_of(kFakeDriver); }
  const GuestCpuState& seen() const { return g_driver_entries.at(0); }

  // The registers every call keeps, as they were before the call.
  void expect_kept(const GuestCpuState& before) const {
    // EAX and EDX are missing here because they carry the driver's answer back to the caller.
    EXPECT_EQ(g_cpu.ebx, before.ebx);
    EXPECT_EQ(g_cpu.ecx, before.ecx);
    EXPECT_EQ(g_cpu.esi, before.esi);
    EXPECT_EQ(g_cpu.edi, before.edi);
    EXPECT_EQ(g_cpu.esp, before.esp);
    EXPECT_EQ(g_cpu.fs, before.fs);
    EXPECT_EQ(g_cpu.es, before.es);
    EXPECT_EQ(g_cpu.gs, before.gs);
  }

  std::uint16_t data_selector_ = 0;
  // Both entries lead to the same function, so the recorded entries tell two drivers apart by
  // order, not by address.
  ScopedGameFunction driver_{kFakeDriver, &game_function<&fake_driver, ReturnFrame::far_call>};
  ScopedGameFunction second_{kSecondFakeDriver,
                             &game_function<&fake_driver, ReturnFrame::far_call>};
};

// Each call takes the driver's far entry first. The data pointer's offset must arrive in EDI, its
// selector in FS and the function number in EAX; other registers are checked by `more`.
TEST_F(DriverCalls, EachCallLoadsItsFunctionAndDataPointer) {
  using Call = std::function<std::uint32_t(std::uint32_t, std::uint16_t)>;
  struct Case {
    const char* name;
    Call call;
    std::uint32_t function;
    std::uint32_t edi;
    std::function<void(const GuestCpuState&)> more;
  };
  const auto none = [](const GuestCpuState&) {};
  const Case cases[] = {
      {"call_5",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_call_5>(e, 0x10u, 0x40u, std::uint32_t{s});
       },
       5, 0x40, none},
      {"detect",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_detect>(e, 0x10u, 0x40u, std::uint32_t{s});
       },
       0, 0x40, none},
      {"call_1",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_call_1>(e, 0x10u, 0x40u, std::uint32_t{s});
       },
       1, 0x40, none},
      {"call_3_bx8",
       [](std::uint32_t e, std::uint16_t s) {
         // Only BX is loaded: 0xB0B0B0B0 from SetUp becomes 0xB0B00008.
         return game_call<GameFn::sos_driver_call_3_bx8>(e, 0x10u, 0x40u, std::uint32_t{s});
       },
       3, 0x40, [](const GuestCpuState& c) { EXPECT_EQ(c.ebx, 0xB0B00008u); }},
      {"call_2_ext",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_call_2_ext>(e, 0x10u, 0x40u, std::uint32_t{s},
                                                         0x12345678u);
       },
       2, 0x40, [](const GuestCpuState& c) { EXPECT_EQ(c.ebx, 0x12345678u); }},
      {"call_4_ext",
       [](std::uint32_t e, std::uint16_t s) {
         // The data offset comes after the selector in this call, so the 0x99 in the usual place
         // must not turn up in EDI.
         return game_call<GameFn::sos_driver_call_4_ext>(e, 0x10u, 0x99u, std::uint32_t{s}, 0x40u,
                                                         0x87654321u);
       },
       4, 0x40, [](const GuestCpuState& c) { EXPECT_EQ(c.ecx, 0x87654321u); }},
      {"verify_settings",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_verify_settings>(e, 0x10u, 0x220u, 0x105u, 0x201u,
                                                              0x40u, std::uint32_t{s});
       },
       3, 0x40,
       [](const GuestCpuState& c) {
         // 0x105 and 0x201 are cut to their low bytes: 05 goes to CH and 01 to CL, which gives
         // 0x0501 under the untouched upper half 0xC0C0.
         EXPECT_EQ(c.ebx, 0x220u);
         EXPECT_EQ(c.ecx, 0xC0C00501u);
       }},
      {"call_0_ext",
       [](std::uint32_t e, std::uint16_t s) {
         return game_call<GameFn::sos_driver_call_0_ext>(
             e, 0x10u, 0x40u, std::uint32_t{s}, 0x11112222u, 0x33u, 0x4455u, 0u, 0u, 0x66667777u);
       },
       0, 0x40,
       [](const GuestCpuState& c) {
         // The arguments land in halves and bytes: 0x11112222 gives BX 0x2222, 0x33 gives CL,
         // 0x4455 gives DX and its low byte CH, and 0x66667777 gives SI 0x7777.
         EXPECT_EQ(c.ebx, 0xB0B02222u);
         EXPECT_EQ(c.ecx, 0xC0C05533u);
         EXPECT_EQ(c.edx & 0xFFFF, 0x4455u);
         EXPECT_EQ(c.esi, 0x51517777u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_driver_entries.clear();
    // The fake spoils the four registers that a call must give back, so expect_kept passes only if
    // the call restores them itself.
    g_driver_answer = [] {
      g_cpu.eax = 0xA1A1A1A1;
      g_cpu.edx = 0xD2D2D2D2;
      g_cpu.ebx = 0;
      g_cpu.ecx = 0;
      g_cpu.esi = 0;
      g_cpu.edi = 0;
    };
    const GuestCpuState before = g_cpu;
    EXPECT_EQ(c.call(entry(), data_selector_), 0xA1A1A1A1u);
    EXPECT_EQ(g_cpu.edx, 0xD2D2D2D2u);
    ASSERT_EQ(g_driver_entries.size(), 1u);
    EXPECT_EQ(seen().eax, c.function);
    EXPECT_EQ(seen().edi, c.edi);
    EXPECT_EQ(seen().fs, data_selector_);
    c.more(seen());
    expect_kept(before);
  }
}

// The driver answers with the record's offset in EDX, and the call copies from there in the
// driver's data segment to the caller's far pointer. The caps forms also write the data selector
// into the record.
TEST_F(DriverCalls, TheRecordCopiesTake106BytesAndTheCapsFormPointsIntoTheDriver) {
  constexpr std::uint32_t kRecordOffset = 0x100;
  constexpr std::uint32_t kOut = 0x530000;
  for (std::uint32_t i = 0; i < kDriverDataBytes; ++i)
    wr8(kDriverDataBase + i, static_cast<std::uint8_t>(i * 7));
  g_driver_answer = [] { g_cpu.edx = kRecordOffset; };
  struct Case {
    GameFn function;
    std::uint32_t number;
    bool fixed;
  };
  for (const Case c :
       {Case{GameFn::sos_driver_copy_record_8, 8, false},
        Case{GameFn::sos_driver_get_caps_8, 8, true}, Case{GameFn::sos_driver_get_caps, 2, true}}) {
    SCOPED_TRACE(game_function_info(c.function).name);
    g_driver_entries.clear();
    for (std::uint32_t i = 0; i < 112; ++i) wr8(kOut + i, 0xEE);
    const std::uint16_t ds = g_cpu.ds;
    game_call_address(guest_address_of(c.function), entry(), 0x10u, 0x40u,
                      std::uint32_t{data_selector_}, kOut, std::uint32_t{kSosTestDataSelector});
    EXPECT_EQ(seen().eax, c.number);
    EXPECT_EQ(g_cpu.ds, ds);
    for (std::uint32_t i = 0; i < 106; ++i) {
      // The far pointers lie at 64, 72, 80 and 88, each with its selector at +4. Byte 68 is then
      // the selector's low byte and byte 69 its high byte, while 70 still holds the copied
      // pattern.
      const bool selector_word = c.fixed && i >= 64 && i < 96 && (i % 8 == 4 || i % 8 == 5);
      const std::uint8_t expected =
          selector_word ? static_cast<std::uint8_t>(data_selector_ >> (i % 8 == 4 ? 0 : 8))
                        : static_cast<std::uint8_t>((kRecordOffset + i) * 7);
      ASSERT_EQ(rd8(kOut + i), expected) << i;
    }
    EXPECT_EQ(rd8(kOut + 106), 0xEE);
  }
}

TEST_F(DriverCalls, QuerySettingsStoresTheReplySignExtended) {
  struct Case {
    std::uint32_t ecx;
    std::uint16_t dma, irq;
  };
  // DMA comes in CL and IRQ in CH. 0x05 and 0x0A stay 5 and 10, while 0x81 and 0x80 have the sign
  // bit set and become 0xFF81 and 0xFF80.
  for (const Case c : {Case{0x0A05, 5, 10}, Case{0x8081, 0xFF81, 0xFF80}}) {
    // Marks the whole dword, so that the check at 0x5877FE can tell a 16-bit store from a 32-bit
    // one.
    wr32(0x5877FC, 0xEEEEEEEE);
    g_driver_answer = [c] {
      g_cpu.eax = 0x12340220;
      g_cpu.ecx = c.ecx;
      g_cpu.edx = 0x0007;
    };
    // The result keeps the upper half of the driver's EAX and takes the DMA word below it,
    // 0x12340005 in the first case.
    EXPECT_EQ(game_call<GameFn::sos_driver_query_settings>(entry(), 0x10u, 0x40u,
                                                           std::uint32_t{data_selector_}),
              0x12340000u | c.dma);
    EXPECT_EQ(kSosReplyPort.get(), 0x220);
    EXPECT_EQ(kSosReplyDma.get(), c.dma);
    EXPECT_EQ(rd16(0x5877FE), 0xEEEE);
    EXPECT_EQ(kSosReplyIrq.get(), c.irq);
    EXPECT_EQ(kSosReplyParameter.get(), 7);
  }
}

TEST_F(DriverCalls, Call10StoresThreeFarPointersAndAnswersTheDataSelector) {
  constexpr std::uint32_t kOut = 0x540000;
  g_driver_answer = [] {
    g_cpu.eax = 0xAAAA0000;
    g_cpu.edi = 0x1111;
    g_cpu.ecx = 0x2222;
    g_cpu.esi = 0x3333;
  };
  EXPECT_EQ(game_call<GameFn::sos_driver_call_10>(entry(), 0x10u, 0u, std::uint32_t{data_selector_},
                                                  0x40u, std::uint32_t{kSosTestDataSelector}, 0x77u,
                                                  0x88u, 0x99u, kOut),
            0xAAAA0000u | data_selector_);
  EXPECT_EQ(seen().eax, 10u);
  EXPECT_EQ(seen().edi, 0x40u);
  EXPECT_EQ(seen().fs, data_selector_);
  EXPECT_EQ(seen().es, kSosTestDataSelector);
  EXPECT_EQ(seen().gs, g_cpu.ds);
  EXPECT_EQ(seen().ecx, 0x77u);
  EXPECT_EQ(seen().edx, 0x88u);
  EXPECT_EQ(seen().ebx, 0x99u);
  // The driver's EDI goes out with the code selector 0x10, its ECX and ESI with the data selector.
  // Each far pointer takes eight bytes, so they start at 0, 8 and 16.
  EXPECT_EQ(rd32(kOut), 0x1111u);
  EXPECT_EQ(rd16(kOut + 4), 0x10u);
  EXPECT_EQ(rd32(kOut + 8), 0x2222u);
  EXPECT_EQ(rd16(kOut + 12), data_selector_);
  EXPECT_EQ(rd32(kOut + 16), 0x3333u);
  EXPECT_EQ(rd16(kOut + 20), data_selector_);
}

// The first call goes out with the data pointer given last (0x70) and function 0x0B. Its answer
// EDX:EAX, here kSosTestDataSelector:0x4242, reaches the second call in ES:ESI, next to function
// 0x0C and the data pointer given first (0x30).
TEST_F(DriverCalls, LinkHandsTheFirstDriversFarPointerToTheSecond) {
  g_driver_answer = [] {
    // fake_driver records before it answers, so the size is already 1 during the first call.
    if (g_driver_entries.size() == 1) {
      g_cpu.eax = 0x4242;
      g_cpu.edx = kSosTestDataSelector;
    } else {
      g_cpu.eax = 0x5050;
      g_cpu.edx = 0x6060;
    }
  };
  const GuestCpuState before = g_cpu;
  EXPECT_EQ(game_call<GameFn::sos_driver_link>(
                entry(), 0x10u, 0x30u, std::uint32_t{kSosTestDataSelector},
                guest_address_of(kSecondFakeDriver), 0x10u, 0x70u, std::uint32_t{data_selector_}),
            0x5050u);
  EXPECT_EQ(g_cpu.edx, 0x6060u);
  ASSERT_EQ(g_driver_entries.size(), 2u);
  EXPECT_EQ(g_driver_entries[0].eax, 0x0Bu);
  EXPECT_EQ(g_driver_entries[0].edi, 0x70u);
  EXPECT_EQ(g_driver_entries[0].fs, data_selector_);
  EXPECT_EQ(g_driver_entries[1].eax, 0x0Cu);
  EXPECT_EQ(g_driver_entries[1].esi, 0x4242u);
  EXPECT_EQ(g_driver_entries[1].es, kSosTestDataSelector);
  EXPECT_EQ(g_driver_entries[1].edi, 0x30u);
  EXPECT_EQ(g_driver_entries[1].fs, kSosTestDataSelector);
  expect_kept(before);
}

TEST_F(DriverCalls, EnvironmentTablesNamesAndValues) {
  // Name table at +0x10 of the driver's data: two names, then the end.
  wr32(kDriverDataBase + 0x10, 0x40);
  wr32(kDriverDataBase + 0x14, 0x90);
  wr32(kDriverDataBase + 0x18, kSosEnvNamesEnd);
  // None of the 80 bytes is zero, so the copy has to stop by count. They fill 0x40 to 0x8F, right
  // up to the second name at 0x90.
  for (std::uint32_t i = 0; i < 80; ++i)
    wr8(kDriverDataBase + 0x40 + i, static_cast<std::uint8_t>(i + 1));
  write_guest_text(kDriverDataBase + 0x90, "CARDPORT");
  g_driver_answer = [] {
    g_cpu.eax = 0xBEEF0000;
    g_cpu.esi = 0x10;
    g_cpu.edi = 0x200;
  };
  EXPECT_EQ(game_call<GameFn::sos_driver_get_env_tables>(entry(), 0x10u, 0x40u,
                                                         std::uint32_t{data_selector_}),
            0xBEEF0000u | data_selector_);
  EXPECT_EQ(seen().eax, 4u);
  EXPECT_EQ(kSosEnvNameTable.get(), 0x10u);
  EXPECT_EQ(kSosEnvValueTable.get(), 0x200u);
  EXPECT_EQ(kSosEnvNameSelector.get(), data_selector_);
  EXPECT_EQ(kSosEnvValueSelector.get(), data_selector_);

  EXPECT_EQ(game_call<GameFn::sos_driver_env_name>(0u), kSosEnvNameBuffer);
  for (std::uint32_t i = 0; i < 80; ++i) ASSERT_EQ(rd8(kSosEnvNameBuffer + i), i + 1) << i;
  EXPECT_EQ(kSosEnvNameTable.get(), 0x10u);  // the 80 bytes end where the table pointer starts
  EXPECT_EQ(game_call<GameFn::sos_driver_env_name>(1u), kSosEnvNameBuffer);
  EXPECT_EQ(read_guest_text(kSosEnvNameBuffer), "CARDPORT");
  // A marked first byte shows that asking past the last name answers 0 without touching the
  // buffer.
  wr8(kSosEnvNameBuffer, 0x33);
  EXPECT_EQ(game_call<GameFn::sos_driver_env_name>(2u), 0u);
  EXPECT_EQ(rd8(kSosEnvNameBuffer), 0x33);

  // Value entries are six bytes, so index 1 is at 0x200 + 6 = 0x206: the offset there and the
  // caller's DS behind it at 0x20A.
  EXPECT_EQ(game_call<GameFn::sos_driver_set_env_value>(1u, 0x1234u), 0x1234u);
  EXPECT_EQ(rd32(kDriverDataBase + 0x206), 0x1234u);
  EXPECT_EQ(rd16(kDriverDataBase + 0x20A), g_cpu.ds);
}

}  // namespace
