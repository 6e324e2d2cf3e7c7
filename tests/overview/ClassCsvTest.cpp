/*
 * Checks the two CSV exports of a class's attempts: one row per attempt, and one row per attribute
 * time. TwoAttempts gives a solved attempt whose name holds quotes and an unfinished one whose
 * name looks like a spreadsheet formula. The first test pins the exact text, and the second has
 * LibreOffice import the files.
 */
#include "overview/ClassCsv.h"

#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace pestrol {
namespace {

using test::TempFolder;

std::vector<ClassAttempt> TwoAttempts()
{
    ClassAttempt solved;
    solved.pupil = L"Ким \"Ли\"";
    solved.start = StartTime { { 2026, 12, 9 }, 14, 5 };
    solved.attributeMs.fill(1500);
    // Attribute 15 is marked not compared and is written as an empty time.
    solved.attributeMs[15] = kNotCompared;
    solved.solved = solved.finished = true;
    solved.totalSeconds = 65;
    solved.instructionCalls = 2;
    ClassAttempt cut;
    // The rest is left at its defaults: no start, not solved, no totals.
    cut.pupil = L"=HYPERLINK(\"x\")";
    return { solved, cut };
}

TEST(ClassCsv, TextQuotedNumbersBareFormulasDisarmed)
{
    const std::string attempts = AttemptsCsv(TwoAttempts());
    // Text is quoted with inner quotes doubled, while numbers and the start time stay bare. Lines
    // end in CRLF, empty values stay empty, and the formula gets a leading apostrophe.
    EXPECT_EQ(attempts,
        "\xEF\xBB\xBF\"Ученик\";\"Начало\";\"Решено\";\"Общее время, с\";\"Вызовы инструкции\"\r\n"
        "\"Ким \"\"Ли\"\"\";2026-12-09 14:05;\"да\";65;2\r\n"
        "\"'=HYPERLINK(\"\"x\"\")\";;\"нет\";;\r\n");
    const std::string times = AttributeTimesCsv(TwoAttempts());
    EXPECT_NE(times.find("\"Ким \"\"Ли\"\"\";2026-12-09 14:05;\"Пол\";1500\r\n"), std::string::npos);
    EXPECT_NE(times.find(";\"Галстук цвет\";\r\n"), std::string::npos);
    // A header plus one line per attribute, so only the solved attempt adds rows.
    EXPECT_EQ(std::count(times.begin(), times.end(), '\n'), 1 + kAttributeCount);
}

// Calc opens the files with the semicolon and reads every number back as a number, the
// names in every script as text.
TEST(ClassCsv, LibreOfficeReadsTheNumbersAsNumbers)
{
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    TempFolder folder;
    std::vector<ClassAttempt> attempts = TwoAttempts();
    attempts[0].pupil = L"Әлия 李雷 علي 😀";
    test::WriteBytes(folder / "attempts.csv", AttemptsCsv(attempts));
    test::WriteBytes(folder / "times.csv", AttributeTimesCsv(attempts));
    // A profile inside the temp folder keeps the run apart from any user profile, and timeout
    // bounds a conversion that hangs.
    const std::string command = "cd '" + folder.Path() + "' && timeout 180 soffice -env:UserInstallation=file://"
        + folder.Path() + "/profile --headless --infilter=CSV:59,34,76,1 --convert-to fods"
        " attempts.csv times.csv > soffice.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadBytes(folder / "soffice.log");
    const std::string sheet = test::ReadBytes(folder / "attempts.fods");
    EXPECT_NE(sheet.find("office:value-type=\"float\" office:value=\"65\""), std::string::npos);
    EXPECT_NE(sheet.find("office:value-type=\"float\" office:value=\"2\""), std::string::npos);
    EXPECT_NE(sheet.find("<text:p>Әлия 李雷 علي 😀</text:p>"), std::string::npos);
    // The apostrophe keeps the name as text, and no cell may become a formula.
    EXPECT_NE(sheet.find("<text:p>&apos;=HYPERLINK(&quot;x&quot;)</text:p>"), std::string::npos);
    EXPECT_EQ(sheet.find("table:formula"), std::string::npos);
    const std::string times = test::ReadBytes(folder / "times.fods");
    const std::regex number("office:value-type=\"float\" office:value=\"1500\"");
    // Every attribute except the one not compared reads back as the number 1500.
    EXPECT_EQ(std::distance(std::sregex_iterator(times.begin(), times.end(), number), std::sregex_iterator()),
        kAttributeCount - 1);
}

}  // namespace
}  // namespace pestrol
