/*
 * Saves three pupils' sheets into one report with SpreadsheetReport, has a headless soffice
 * convert that file into one CSV per worksheet, and checks that each CSV holds its pupil's four
 * rows in order and that no other CSV appears. The test skips itself when soffice cannot be found.
 */
#include "report/ReportTestSupport.h"
#include "report/ReportText.h"
#include "report/SpreadsheetReport.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace pestrol {
namespace {

using test::TempFolder;

// Every worksheet to its own UTF-8 CSV file, "name-Sheet.csv", comma separated.
constexpr const char* kAllSheetsCsv =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";

bool HaveLibreOffice()
{
    // `command -v` succeeds only when soffice is on the PATH, and std::system returns the shell's
    // wait status, so any other result counts as not installed.
    return std::system("command -v soffice > /dev/null 2>&1") == 0;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Drops trailing blank lines and lone commas, so the row from AddEmptyRow is not compared
    // whichever of these forms the export gives it.
    while (!lines.empty() && (lines.back().empty() || lines.back() == ","))
        lines.pop_back();
    return lines;
}

TEST(LibreOffice, CalcReadsEveryRowOfEveryWorksheet)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The last two names hold letters and signs that are awkward in sheet and file names; each CSV
    // is later looked up by SheetName(pupil), not by the raw name.
    const std::vector<std::wstring> pupils = { L"Иванов Пётр", L"Әлия Нұрланқызы", L"Петя/Вася?" };
    TempFolder folder;
    const std::string path = folder / "report.xls";
    for (const auto& pupil : pupils) {
        SpreadsheetReport report(FromUtf8(path), pupil);
        report.AddRow(L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String");
        report.AddRow(L"Пол", L"1500", L"Number");
        report.AddRow(L"Ученик", pupil, L"String");
        report.AddRow(L"Общее время работы с упражнением. с.", L"65", L"Number");
        report.AddEmptyRow();
        ASSERT_TRUE(report.Save());
    }
    // A profile of its own inside the temporary folder keeps soffice away from the user's profile,
    // and timeout bounds a conversion that hangs; soffice.log is printed if the command fails.
    const std::string command = "cd '" + folder.Path() + "' && timeout 180 soffice"
        " -env:UserInstallation=file://" + folder.Path() + "/profile --headless --convert-to '"
        + kAllSheetsCsv + "' --outdir csv report.xls > soffice.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadBytes(folder / "soffice.log");

    for (const auto& pupil : pupils) {
        const std::string csv = folder / ("csv/report-" + ToUtf8(SheetName(pupil)) + ".csv");
        const std::vector<std::string> expected = {
            "Время начала работы с упражнением,09-December-2008 14:05",
            "Пол,1500",
            "Ученик," + ToUtf8(pupil),
            "Общее время работы с упражнением. с.,65",
        };
        EXPECT_EQ(Lines(test::ReadBytes(csv)), expected) << csv;
    }
    // One CSV per pupil, so the report holds no extra worksheet.
    EXPECT_EQ(test::FilesIn(folder / "csv").size(), pupils.size());
}

}  // namespace
}  // namespace pestrol
