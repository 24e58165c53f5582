// What the library's roads account for, case by case on the simulated
// target: every export that writes flash fails with the address where the
// part holds other data than written (the same data, or bits cleared on
// purpose, pass); the locked Info-A and the kept DCO bytes asked about
// where somebody can answer, and never passed over in silence where nobody
// can; F_Memory_Verify names what the part has no memory for.

#include "api/headless_presenter.h"
#include "api/presenter_choice.h"
#include "core/settings.h"
#include "platform/prompt.h"
#include "platform/scripted_prompts.h"
#include "tests/api/api_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace api_test {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kFailed = " --------------- FAILED !!! -----------------\r\n";
const std::string kStopped = "  ---------- TERMINATED BY USER ------------\r\n";

void LoadCode(uint32_t start, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        F_Put_Byte_to_Code_Buffer(static_cast<int32_t>(start + i), bytes[i]);
    }
}

// Each road writes bytes at 0x1800 of an open F149 whose flash holds
// other bits there already.
struct Road {
    const char* name;
    std::function<int32_t(const Bytes&)> write;
};

const Road kRoads[] = {
    {"F_Memory_Write",
     [](const Bytes& b) {
         F_Clr_Code_Buffer();
         LoadCode(0x1800, b);
         return F_Memory_Write(0);
     }},
    {"F_Memory_Write_Data",
     [](const Bytes& b) {
         return F_Memory_Write_Data(0x1800, static_cast<int32_t>(b.size()), b.data());
     }},
    {"F_Copy_Buffer_to_Flash",
     [](const Bytes& b) {
         for (size_t i = 0; i < b.size(); ++i) {
             F_Put_Byte_to_Buffer(static_cast<int32_t>(0x1800 + i), b[i]);
         }
         return F_Copy_Buffer_to_Flash(0x1800, static_cast<int32_t>(b.size()));
     }},
    {"F_Write_Word", [](const Bytes& b) { return F_Write_Word(0x1800, b[0] | b[1] << 8); }},
    {"F_Write_Byte", [](const Bytes& b) { return F_Write_Byte(0x1800, b[0]); }},
};

TEST_F(ApiTest, EveryFlashWriteFailsWithTheAddressWhereThePartHoldsOtherData) {
    struct Case {
        const char* name;
        Bytes on;      // the flash before
        Bytes written; // what the road writes
        bool passes;
    };
    const Case cases[] = {
        {"other data", {0x00, 0x0F, 0xF0, 0x00}, {0x55, 0xAA, 0x55, 0xAA}, false},
        {"the same data", {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}, true},
        {"bits cleared on purpose", {0x0F, 0x0F, 0xFF, 0xFF}, {0x05, 0x00, 0x0F, 0xF0}, true},
    };
    for (const Road& road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            OpenF149();
            F_Memory_Erase(1);
            F_Open_Target_Device();
            sim::Sim().PokeRange(0x1800, c.on);
            TakeReport();
            const int32_t result = road.write(c.written);
            const std::string report = TakeReport();
            EXPECT_EQ(result, c.passes ? 1 : 0) << report;
            const size_t n = std::string(road.name) == "F_Write_Byte" ? 1 : 2;
            Bytes want(c.written.begin(), c.written.end());
            for (size_t i = 0; i < c.on.size(); ++i) {
                want[i] = c.on[i] & c.written[i];
            }
            EXPECT_EQ(sim::Sim().PeekRange(0x1800, static_cast<uint32_t>(n)),
                      Bytes(want.begin(), want.begin() + static_cast<long>(n)));
            const std::string line = "  Write check failed at 0x1800: holds 0x00, not 0x55\r\n";
            EXPECT_EQ(report.find(line) != std::string::npos, !c.passes) << report;
            if (!c.passes && std::string(road.name) == "F_Memory_Write") {
                // Nobody to show the error box to: its text stands in the log.
                EXPECT_NE(report.find("Flash programming .................Error\r\n"
                                      " Flash Write Error !!! \r\n\r\n Segment Address - 0x1800"
                                      "   ...\t failed\r\n" +
                                      line + kFailed),
                          std::string::npos)
                    << report;
            }
            F_Close_Target_Device();
        }
    }
}

// The operator of the progress dialog: the answers queued.
class DialogAnswers : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        ASSERT_EQ(SelectAndInitialize(), 1);
        ASSERT_EQ(F_SetConfig(2, 1), 1);
    }
    void TearDown() override {
        api::ProgressPresenterInstall(nullptr);
        ApiTest::TearDown();
    }
    // Run directly (nobody to ask), or in the dialog that gives answer.
    void Presenting(int answer) {
        if (answer == 0) {
            ASSERT_EQ(F_SetConfig(30, 2), 1);
            return;
        }
        ASSERT_EQ(F_SetConfig(30, 1), 1);
        boxes.Clear();
        boxes.Answer(answer);
        api::ProgressPresenterInstall(&window);
    }
    platform::ScriptedPrompts boxes;
    api::ScriptedPresenter window{boxes};
};

// Code in the locked Info-A of an F249 that the erase keeps: the dialog
// asks AUTO PROGRAM's question, on AUTO PROGRAM and on the write (No: 15;
// Yes: the rest written, the segment named); with nobody to ask the run
// writes the lines and fails. Info-A stays as it was.
TEST_F(DialogAnswers, CodeInTheLockedInfoAIsAskedAboutOrFailsTheRun) {
    struct Case {
        const char* road;
        int answer; // 0: nobody to ask
        int32_t result;
    };
    const Case cases[] = {
        {"F_AutoProgram", 0, 0},
        {"F_AutoProgram", platform::IDNO, 15},
        {"F_AutoProgram", platform::IDYES, 1},
        {"F_Memory_Write", 0, 0},
        {"F_Memory_Write", platform::IDNO, 15},
        {"F_Memory_Write", platform::IDYES, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " answer " + std::to_string(c.answer));
        UseDevice("249");
        core::Settings.FlashEraseModeIndex = 1;
        core::Settings.EraseInfoA_F2xx_En = 0;
        core::Settings.RetainInfoCalData = 0;
        const Bytes infoA = sim::Sim().PeekRange(0x10C0, 64);
        F_Clr_Code_Buffer();
        LoadCode(0x10C0, Bytes(64, 0x12));
        LoadCode(0x8000, {0x03, 0x04});
        if (std::string(c.road) == "F_Memory_Write") {
            ASSERT_EQ(F_SetConfig(30, 2), 1);
            F_Memory_Erase(1);
        }
        Presenting(c.answer);
        TakeReport();
        const int32_t result =
            std::string(c.road) == "F_AutoProgram" ? F_AutoProgram(0) : F_Memory_Write(0);
        const std::string report = TakeReport();
        EXPECT_EQ(result, c.result) << report;
        EXPECT_NE(report.find("Code or SN is defined in the Info-A\r\n"
                              "segment, but Info-A segment is protected\r\n"
                              "for erase and write.\r\n"),
                  std::string::npos)
            << report;
        EXPECT_EQ(sim::Sim().PeekRange(0x10C0, 64), infoA);
        EXPECT_EQ(sim::Sim().Peek(0x8000), c.result == 1 ? 0x03 : 0xFF);
        if (c.result == 1) {
            EXPECT_NE(report.find("  Left out: 64 bytes at 0x10C0 - 0x10FF, locked Info-A "
                                  "segment\r\n"),
                      std::string::npos)
                << report;
            EXPECT_NE(report.find(" -------- D O N E ---"), std::string::npos);
        } else {
            EXPECT_NE(report.find(c.result == 15 ? kStopped : kFailed), std::string::npos)
                << report;
            EXPECT_EQ(report.find("D O N E"), std::string::npos) << report;
        }
        api::ProgressPresenterInstall(nullptr);
    }
}

// Code over the DCO bytes of an F2274 that the setting keeps: Yes in the
// dialog leaves them out and the run passes with the factory calibration;
// with nobody to ask the run fails before the board is erased.
TEST_F(DialogAnswers, KeptDcoBytesAreLeftOutOnYesAndNeverOverwritten) {
    for (const int answer : {platform::IDYES, 0}) {
        SCOPED_TRACE(answer);
        UseDevice("2274");
        core::Settings.FlashEraseModeIndex = 1;
        core::Settings.EraseInfoA_F2xx_En = 1;
        core::Settings.RetainInfoCalData = 1;
        core::Settings.CheckDCOconstants_F2xx = 1;
        const Bytes factory = sim::Sim().PeekRange(0x10F8, 8);
        F_Clr_Code_Buffer();
        LoadCode(0x1000, Bytes(0x100, 0x21));
        LoadCode(0x8000, {0x03, 0x04});
        Presenting(answer);
        TakeReport();
        const int32_t result = F_AutoProgram(0);
        const std::string report = TakeReport();
        EXPECT_EQ(sim::Sim().PeekRange(0x10F8, 8), factory);
        EXPECT_NE(report.find("Code Data is defined in the \r\nRetain Data space location.\r\n"),
                  std::string::npos)
            << report;
        if (answer == platform::IDYES) {
            EXPECT_EQ(result, 1) << report;
            EXPECT_NE(report.find("  Left out: 8 bytes at 0x10F8 - 0x10FF, DCO calibration data "
                                  "kept\r\n"),
                      std::string::npos)
                << report;
            EXPECT_EQ(sim::Sim().PeekRange(0x10F0, 8), Bytes(8, 0x21));
        } else {
            EXPECT_EQ(result, 0) << report;
            EXPECT_EQ(report.find("Erasing"), std::string::npos) << report;
        }
        api::ProgressPresenterInstall(nullptr);
    }
}

// F_Memory_Verify of an image the part has no memory for in part: it
// passes over what the part holds and says how many bytes it left out, and
// where.
TEST_F(DialogAnswers, VerifyNamesTheBytesOutsideThePart) {
    Presenting(0);
    UseDevice("2013");
    core::Settings.FlashEraseModeIndex = 1;
    F_Clr_Code_Buffer();
    LoadCode(0xC000, Bytes(0x4000, 0x44));
    sim::Sim().PokeRange(0xF800, Bytes(0x800, 0x44));
    TakeReport();
    EXPECT_EQ(F_Memory_Verify(0), 1);
    const std::string report = TakeReport();
    EXPECT_NE(report.find("Verifying Flash Memory ...................\t OK\r\n"
                          "  Left out: 14336 bytes at 0xC000 - 0xF7FF, outside the target's "
                          "flash memory\r\n"),
              std::string::npos)
        << report;
}

} // namespace
} // namespace api_test
