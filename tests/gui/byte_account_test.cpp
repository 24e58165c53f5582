// What the window's roads account for, case by case on the simulated
// target: a write over flash that holds other data fails with the address
// (the same data, or bits cleared on purpose, pass); the locked Info-A and
// the kept DCO bytes asked about on every road that writes, and left out
// on Yes with a line that names them; VERIFY FLASH names what the part has
// no memory for.

#include "tests/gui/actions_fixture.h"

#include <string>
#include <vector>

namespace guitest {
namespace {

const std::string kStopped = "  ---------- TERMINATED BY USER ------------\r\n";
const std::string kFailed = " --------------- FAILED !!! -----------------\r\n";

std::string TiTxtOf(uint32_t start, const std::vector<uint8_t>& bytes) {
    std::string t;
    char text[16];
    std::snprintf(text, sizeof text, "@%04X\n", static_cast<unsigned>(start));
    t += text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, "%02X%s", bytes[i], i % 16 == 15 ? "\n" : " ");
        t += text;
    }
    return t + "\nq\n";
}

// WRITE FLASH over flash that holds data already: what was asked is judged
// against the part, so only other data fails, at its first byte.
TEST_F(ActionsTest, WriteFlashOverProgrammedFlashFailsWithTheAddress) {
    struct Case {
        const char* name;
        uint8_t on;      // the board's byte before
        uint8_t written; // the image's byte
        bool passes;
    };
    const Case cases[] = {
        {"other data", 0x0F, 0xF0, false},
        {"the same data", 0x5A, 0x5A, true},
        {"bits cleared on purpose", 0x0F, 0x05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config("FlashEraseModeIndex 1\r\n");
        std::string report;
        Run([&](ui::Driver& d) {
            Device("149");
            sim::Sim().PokeRange(0x2000, std::vector<uint8_t>(0x40, c.on));
            ASSERT_EQ(
                gui::CodeFileReadAndReport(
                    0, CodeFile("a.txt", TiTxtOf(0x2000, std::vector<uint8_t>(0x40, c.written)))),
                1);
            session().Boxes().Answer(platform::IDOK); // erase first? go on
            session().Boxes().Answer(platform::IDOK); // the error box
            d.Click(1005);
            report = d.Target().GetItemText(1026);
        });
        EXPECT_EQ(Done(report), c.passes) << report;
        if (!c.passes) {
            EXPECT_NE(report.find("Flash programming ....................\t failed\r\n"
                                  "  Write check failed at 0x2000: holds 0x00, not 0xF0\r\n"),
                      std::string::npos)
                << report;
            EXPECT_TRUE(ui::TranscriptHas(
                "box [Error] \" Flash Write Error !!! \\r\\n\\r\\n Segment Address - 0x2000"));
            EXPECT_EQ(Lamp(gui::kRowWrite), gui::kLampFailed);
        }
        ResetBetweenCases();
    }
}

// AUTO PROGRAM's write passes only once the part holds what it wrote: a
// cell that does not take its byte (changed before the check reads it)
// fails the write at that address, whatever the verify mode.
TEST_F(ActionsTest, AutoProgramsWriteIsCheckedInThePart) {
    for (const int32_t verify : {0, 2}) {
        SCOPED_TRACE(verify);
        Config("FlashEraseModeIndex 1\r\nVerifyModeIndex " + std::to_string(verify) + "\r\n");
        std::string report;
        Run([&](ui::Driver& d) {
            Device("149");
            ASSERT_EQ(LoadTiTxt(0x1100, 0x200), 1);
            bool spoilt = false;
            CallWatch.onCall = [&](const char* entry) {
                if (!spoilt && std::string(entry) == "MSP430_VerifyMem" &&
                    sim::Sim().Peek(0x1234) != 0xFF) {
                    spoilt = true;
                    sim::Sim().Poke(0x1234, 0x00);
                }
            };
            session().Boxes().Answer(platform::IDOK);
            d.Click(1001);
            CallWatch.onCall = nullptr;
            report = d.Target().GetItemText(1026);
        });
        char line[80];
        std::snprintf(line, sizeof line,
                      "  Write check failed at 0x1234: holds 0x00, not 0x%02X\r\n", Byte(0x134));
        EXPECT_NE(
            report.find(std::string("Flash programming ....................\t failed\r\n") + line),
            std::string::npos)
            << report;
        EXPECT_NE(report.find(kFailed), std::string::npos);
        EXPECT_EQ(Lamp(gui::kRowAutoProgram), gui::kLampFailed);
        ResetBetweenCases();
    }
}

// The locked Info-A of an F2xx holding code, erasing by "All Memory" with
// Info-A kept: WRITE FLASH asks AUTO PROGRAM's question too. No stops the
// write; Yes writes the rest and names the segment left out. Info-A stays.
TEST_F(ActionsTest, WriteFlashAsksAboutTheLockedInfoA) {
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        Config("FlashEraseModeIndex 1\r\nEraseInfoA_F2xx_En 0\r\nRetainInfoCalData 0\r\n");
        std::string report;
        std::vector<uint8_t> infoA;
        Run([&](ui::Driver& d) {
            Device("249");
            infoA = sim::Sim().PeekRange(0x10C0, 64);
            std::string text = TiTxtOf(0x10C0, std::vector<uint8_t>(64, 0x12));
            text.erase(text.find("q\n"));
            text += "@8000\n03 04\nq\n";
            ASSERT_EQ(gui::CodeFileReadAndReport(0, CodeFile("a.txt", text)), 1);
            session().Boxes().Answer(platform::IDYES); // erase all memory
            d.Click(1003);
            session().Boxes().Answer(answer);
            d.Click(1005);
            report = d.Target().GetItemText(1026);
        });
        EXPECT_TRUE(ui::TranscriptHas("Check code data in locations 0x10C0 to 0x10FF"))
            << ui::TranscriptText();
        EXPECT_NE(report.find("Code or SN is defined in the Info-A\r\n"), std::string::npos);
        EXPECT_EQ(sim::Sim().PeekRange(0x10C0, 64), infoA);
        if (answer == platform::IDNO) {
            EXPECT_NE(
                report.find(" Writing procedure terminated ............\t failed\r\n" + kStopped),
                std::string::npos)
                << report;
            EXPECT_EQ(sim::Sim().Peek(0x8000), 0xFF);
        } else {
            EXPECT_NE(report.find(" Writing procedure without data in Info-A segment....\r\n"),
                      std::string::npos);
            EXPECT_NE(
                report.find("Flash programming ....................\t done\r\n"
                            "  Left out: 64 bytes at 0x10C0 - 0x10FF, locked Info-A segment\r\n"),
                std::string::npos)
                << report;
            EXPECT_TRUE(Done(report)) << report;
            EXPECT_EQ(sim::Sim().Peek(0x8000), 0x03);
        }
        ResetBetweenCases();
    }
}

// "Ignore the code data in the retain data location" with the DCO bytes
// kept and Info-A erasable: the code there is neither written nor compared,
// on AUTO PROGRAM and on ERASE FLASH then WRITE FLASH, so the run passes
// with the factory calibration; No stops the run.
TEST_F(ActionsTest, KeptDcoBytesStayTheFactorysOnEveryRoad) {
    struct Case {
        const char* road;
        int answer;
    };
    const Case cases[] = {{"AUTO PROGRAM", platform::IDYES},
                          {"ERASE then WRITE FLASH", platform::IDYES},
                          {"AUTO PROGRAM", platform::IDNO},
                          {"ERASE then WRITE FLASH", platform::IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.answer == platform::IDYES ? ", Yes" : ", No"));
        Config("FlashEraseModeIndex 1\r\nEraseInfoA_F2xx_En 1\r\nRetainInfoCalData 1\r\n"
               "VerifyModeIndex 1\r\nCheckDCOconstants_F2xx 1\r\n");
        std::string report;
        std::vector<uint8_t> factory;
        Run([&](ui::Driver& d) {
            Device("2274");
            factory = Dco();
            ASSERT_EQ(gui::CodeFileReadAndReport(
                          0, CodeFile("a.txt", TiTxtOf(0x1000, std::vector<uint8_t>(0x100, 0x21)))),
                      1);
            if (std::string(c.road) == "AUTO PROGRAM") {
                session().Boxes().Answer(c.answer);
                d.Click(1001);
            } else {
                session().Boxes().Answer(platform::IDYES); // erase all memory
                d.Click(1003);
                session().Boxes().Answer(c.answer);
                d.Click(1005);
            }
            report = d.Target().GetItemText(1026);
        });
        EXPECT_TRUE(ui::TranscriptHas(
            "box [Error] \"Code Data overlaps the specified location of the Retain Data."))
            << ui::TranscriptText();
        EXPECT_EQ(Dco(), factory);
        if (c.answer == platform::IDYES) {
            EXPECT_TRUE(Done(report)) << report;
            EXPECT_NE(report.find("  Left out: 8 bytes at 0x10F8 - 0x10FF, DCO calibration data "
                                  "kept\r\n"),
                      std::string::npos)
                << report;
            EXPECT_EQ(sim::Sim().PeekRange(0x10F0, 8), std::vector<uint8_t>(8, 0x21));
        } else {
            EXPECT_NE(report.find(kStopped), std::string::npos) << report;
        }
        ResetBetweenCases();
    }
}

// VERIFY FLASH of an image the part has no memory for in part: the verify
// passes over what the part holds and says how many bytes it left out, and
// where.
TEST_F(ActionsTest, VerifyNamesTheBytesOutsideThePart) {
    Config("FlashEraseModeIndex 1\r\n");
    std::string written;
    std::string verified;
    Run([&](ui::Driver& d) {
        Device("2013");
        ASSERT_EQ(gui::CodeFileReadAndReport(
                      0, CodeFile("a.txt", TiTxtOf(0xC000, std::vector<uint8_t>(0x4000, 0x44)))),
                  1);
        session().Boxes().Answer(platform::IDOK);  // erase first? go on
        session().Boxes().Answer(platform::IDYES); // the code size: go on
        d.Click(1005);
        written = d.Target().GetItemText(1026);
        d.Click(1006);
        verified = d.Target().GetItemText(1026);
    });
    const std::string leftOut =
        "  Left out: 14336 bytes at 0xC000 - 0xF7FF, outside the target's flash memory\r\n";
    EXPECT_NE(written.find("Flash programming ....................\t done\r\n" + leftOut),
              std::string::npos)
        << written;
    EXPECT_NE(verified.find("Verifying Flash Memory ...................\t OK\r\n" + leftOut),
              std::string::npos)
        << verified;
    EXPECT_TRUE(Done(verified));
    EXPECT_EQ(sim::Sim().PeekRange(0xF800, 0x800), std::vector<uint8_t>(0x800, 0x44));
}

} // namespace
} // namespace guitest
