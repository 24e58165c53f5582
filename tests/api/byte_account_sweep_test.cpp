// Every road that programs, over every row of the device list, in every
// erase mode, read back through the simulated target, the way a host runs
// them: F_AutoProgram, F_Memory_Verify, F_Memory_Erase then F_Memory_Write,
// F_Memory_Verify again, with an image over the whole information memory
// (a locked Info-A and the DCO bytes included), the row's flash start, the
// top of the 64 KiB window and past it; run directly with nobody to ask,
// and in the progress dialog where the operator says Yes to every
// question. A run that ends DONE has every image byte on the board, or
// inside a range its report names as left out (kept as it was); the
// retained calibration is the factory's.

#include "api/headless_presenter.h"
#include "api/presenter_choice.h"
#include "core/memory_map.h"
#include "core/settings.h"
#include "platform/prompt.h"
#include "platform/scripted_prompts.h"
#include "tests/api/api_fixture.h"
#include "tests/support/byte_oracle.h"
#include "tests/support/row_image.h"
#include "tests/support/temp_dir.h"

#include <map>
#include <string>
#include <vector>

namespace api_test {
namespace {

// The operator of the progress dialog: Yes to every question, OK to every
// box.
class YesPrompts final : public platform::ScriptedPrompts {
public:
    int MessageBox(const std::string&, const std::string&, uint32_t flags) override {
        return (flags & 0x0F) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
    }
};

struct SweepCase {
    int32_t mode;   // FlashEraseModeIndex
    bool kept;      // Info-A erasable, the DCO bytes and a retain range kept
    int32_t verify; // VerifyModeIndex
    bool prompts;   // the progress dialog with somebody to answer
};

class ByteAccountSweep : public ApiTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void TearDown() override {
        api::ProgressPresenterInstall(nullptr);
        ApiTest::TearDown();
    }
    YesPrompts yes;
    api::ScriptedPresenter window{yes};
};

TEST_P(ByteAccountSweep, DoneAccountsForEveryByte) {
    const SweepCase c = GetParam();
    ASSERT_EQ(SelectAndInitialize(), 1);
    ASSERT_EQ(F_SetConfig(2, 1), 1); // the adapter powers the target
    if (c.prompts) {
        ASSERT_EQ(F_SetConfig(30, 1), 1);
        api::ProgressPresenterInstall(&window);
    } else {
        ASSERT_EQ(F_SetConfig(30, 2), 1);
    }
    const std::string path = dir.File("row.txt");
    int32_t done = 0;
    for (int32_t row = 1; row <= core::DeviceInfoTable.count; ++row) {
        SCOPED_TRACE(testsupport::RowLabel(row));
        ASSERT_EQ(sim::SimSelectDeviceRow(row), 0);
        ASSERT_EQ(F_SetConfig(1, static_cast<uint32_t>(row)), 1);
        core::SettingsState& s = core::Settings;
        s.FlashEraseModeIndex = c.mode;
        s.VerifyModeIndex = c.verify;
        s.EraseInfoSegmA = 1;
        s.EraseInfoSegmC = 1;
        s.EraseDefMainMemEn = 1;
        s.EraseFlashStart = 0x8000;
        s.EraseFlashStop = 0xFFFF;
        s.EraseInfoA_F2xx_En = c.kept ? 1 : 0;
        s.RetainInfoCalData = c.kept ? 1 : 0;
        s.RetainDefinedData = c.kept ? 1 : 0;
        const uint32_t flashStart =
            static_cast<uint32_t>(core::DeviceInfoTable.records[row].flashStart);
        // A retain range inside the code at the flash start, holding the
        // board's own data.
        s.RetainDataStart = static_cast<int32_t>(flashStart + 0x20);
        s.RetainDataStop = static_cast<int32_t>(flashStart + 0x3F);
        if (c.kept) {
            sim::Sim().PokeRange(flashStart + 0x20, std::vector<uint8_t>(0x20, 0x3C));
        }
        const std::vector<uint8_t> dco = sim::Sim().PeekRange(0x10F8, 8);
        const testsupport::OracleImage image = testsupport::OracleImageOf(flashStart);
        testsupport::WriteFile(path, image.tiTxt);
        ASSERT_NE(F_ReadCodeFile(1, path.c_str()) & 1, 0);
        TakeReport();
        const bool series2 = core::MemoryMap.selected.series == 2;

        const auto judge = [&](const char* road, int32_t result,
                               const std::map<uint32_t, uint8_t>& before) {
            SCOPED_TRACE(road);
            const std::string report = TakeReport();
            EXPECT_EQ(testsupport::DoneBreaks(image, report, before), "") << report;
            EXPECT_EQ(result == 1, testsupport::Done(report)) << report;
            EXPECT_TRUE(testsupport::Ended(report)) << report;
            if (testsupport::Done(report)) {
                ++done;
                if (c.kept && series2 && core::MemoryMap.active.series == 2) {
                    EXPECT_EQ(sim::Sim().PeekRange(0x10F8, 8), dco) << "the calibration kept\n"
                                                                    << report;
                }
            }
        };
        std::map<uint32_t, uint8_t> before = testsupport::BoardAt(image);
        judge("F_AutoProgram", F_AutoProgram(0), before);

        before = testsupport::BoardAt(image);
        judge("F_Memory_Verify", F_Memory_Verify(0), before);

        before = testsupport::BoardAt(image);
        F_Memory_Erase(0);
        TakeReport();
        judge("F_Memory_Erase then F_Memory_Write", F_Memory_Write(0), before);

        before = testsupport::BoardAt(image);
        judge("F_Memory_Verify after the write", F_Memory_Verify(0), before);
    }
    if (c.kept && !c.prompts) {
        // The code over the retained range is no code a host agreed to
        // leave out: nobody answers, so no run goes on past it.
        EXPECT_EQ(done, 0);
    } else {
        EXPECT_GT(done, 0);
    }
}

std::vector<SweepCase> Cases() {
    std::vector<SweepCase> out;
    for (int32_t mode = 0; mode <= 4; ++mode) {
        for (const bool prompts : {false, true}) {
            out.push_back({mode, false, 2, prompts});
            out.push_back({mode, true, 0, prompts});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Modes, ByteAccountSweep, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             return "Mode" + std::to_string(info.param.mode) +
                                    (info.param.kept ? "_Kept" : "_Plain") +
                                    (info.param.prompts ? "_Dialog" : "_Direct");
                         });

} // namespace
} // namespace api_test
