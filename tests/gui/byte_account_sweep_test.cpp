// Every road that programs, over every row of the device list, in every
// erase mode, read back through the simulated target: AUTO PROGRAM, VERIFY
// FLASH, ERASE FLASH then WRITE FLASH, VERIFY FLASH again, with an image
// over the whole information memory (a locked Info-A and the DCO bytes
// included), the row's flash start, the top of the 64 KiB window and past
// it. The operator says Yes to every question. A run that ends DONE has
// every image byte on the board, or inside a range its report names as
// left out (kept as it was); the retained calibration is the factory's.

#include "core/memory_map.h"
#include "tests/gui/actions_fixture.h"
#include "tests/support/byte_oracle.h"
#include "tests/support/row_image.h"

#include <map>
#include <string>

namespace guitest {
namespace {

struct SweepCase {
    int32_t mode;   // FlashEraseModeIndex
    bool kept;      // Info-A erasable, the DCO bytes and a retain range kept
    int32_t verify; // VerifyModeIndex of AUTO PROGRAM
};

class ByteAccountSweep : public ActionsTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    // The operator's Yes to whatever the action asks; first, where given.
    void Click(ui::Driver& d, int button, int first = 0) {
        session().Boxes().Clear();
        if (first != 0) {
            session().Boxes().Answer(first);
        }
        for (int i = 0; i < 8; ++i) {
            session().Boxes().Answer(platform::IDYES);
        }
        d.Click(button);
        session().Boxes().Clear();
    }
};

TEST_P(ByteAccountSweep, DoneAccountsForEveryByte) {
    const SweepCase c = GetParam();
    Config("FlashEraseModeIndex " + std::to_string(c.mode) + "\r\nVerifyModeIndex " +
           std::to_string(c.verify) +
           "\r\nEraseInfoSegmA 1\r\nEraseInfoSegmC 1\r\nEraseDefMainMemEn 1\r\n"
           "EraseFlashStart\t\t0x8000 \r\nEraseFlashStop\t\t0xFFFF \r\n"
           "EraseInfoA_F2xx_En " +
           std::string(c.kept ? "1" : "0") + "\r\nRetainInfoCalData " + (c.kept ? "1" : "0") +
           "\r\nRetainDefinedData " + (c.kept ? "1" : "0") + "\r\n");
    int32_t done = 0;
    Run([&](ui::Driver& d) {
        for (int32_t row = 1; row <= core::DeviceInfoTable.count; ++row) {
            SCOPED_TRACE(testsupport::RowLabel(row));
            ASSERT_EQ(sim::SimSelectDeviceRow(row), 0);
            core::Settings.SelectedProcessorIndex = row;
            core::DeviceSelectByIndex();
            gui::MainDialogRefresh();
            const uint32_t flashStart =
                static_cast<uint32_t>(core::DeviceInfoTable.records[row].flashStart);
            const testsupport::OracleImage image = testsupport::OracleImageOf(flashStart);
            // A retain range inside the code at the flash start, holding
            // the board's own data.
            core::Settings.RetainDataStart = static_cast<int32_t>(flashStart + 0x20);
            core::Settings.RetainDataStop = static_cast<int32_t>(flashStart + 0x3F);
            if (c.kept) {
                sim::Sim().PokeRange(flashStart + 0x20, std::vector<uint8_t>(0x20, 0x3C));
            }
            const std::vector<uint8_t> dco = Dco();
            session().Boxes().Clear();
            session().Boxes().Answer(platform::IDOK);
            session().Boxes().Answer(platform::IDOK);
            ASSERT_EQ(gui::CodeFileReadAndReport(0, CodeFile("row.txt", image.tiTxt)), 1);
            const bool series2 = core::MemoryMap.selected.series == 2;

            const auto judge = [&](const char* road, const std::string& report,
                                   const std::map<uint32_t, uint8_t>& before) {
                SCOPED_TRACE(road);
                EXPECT_EQ(testsupport::DoneBreaks(image, report, before), "") << report;
                EXPECT_TRUE(testsupport::Ended(report)) << report;
                if (testsupport::Done(report)) {
                    ++done;
                    if (c.kept && series2 && core::MemoryMap.active.series == 2) {
                        EXPECT_EQ(Dco(), dco) << "the calibration kept\n" << report;
                    }
                }
            };
            std::map<uint32_t, uint8_t> before = testsupport::BoardAt(image);
            Click(d, 1001);
            judge("AUTO PROGRAM", d.Target().GetItemText(1026), before);

            before = testsupport::BoardAt(image);
            Click(d, 1006);
            judge("VERIFY FLASH", d.Target().GetItemText(1026), before);

            // Erased by the mode (No: the user's memory space), then written.
            before = testsupport::BoardAt(image);
            Click(d, 1003, platform::IDNO);
            Click(d, 1005);
            judge("ERASE then WRITE FLASH", d.Target().GetItemText(1026), before);

            before = testsupport::BoardAt(image);
            Click(d, 1006);
            judge("VERIFY FLASH after the write", d.Target().GetItemText(1026), before);
        }
    });
    // Most runs pass: the sweep judges programmed boards, not refusals.
    EXPECT_GT(done, core::DeviceInfoTable.count * 2);
}

std::vector<SweepCase> Cases() {
    std::vector<SweepCase> out;
    for (int32_t mode = 0; mode <= 4; ++mode) {
        out.push_back({mode, false, 2});
        out.push_back({mode, true, 0});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Modes, ByteAccountSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             return "Mode" + std::to_string(info.param.mode) +
                                    (info.param.kept ? "_Kept" : "_Plain");
                         });

} // namespace
} // namespace guitest
