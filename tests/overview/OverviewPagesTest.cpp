#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "overview/SampleClass.h"

#include <filesystem>

#include "platform/pages/PageCanvas.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pestrol {
namespace {

constexpr CivilDate kToday { 2026, 12, 13 };

ClassData SampleData(const std::string& path, int pupils, int attempts)
{
    test::WriteBytes(path, test::SampleReport(test::SamplePupils(pupils), attempts, kToday));
    ClassReader reader({ path });
    reader.Refresh(kToday);
    return reader.Data();
}

std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// The PDF the teacher gets: every section, the names in every script as text with the faces
// that hold them; its pages as pictures in the build folder, for looking at.
TEST(OverviewPages, PdfCarriesEveryNameInEveryScript)
{
    const std::string out = PESTROL_TEST_BINARY_DIR "/overview";
    std::filesystem::create_directories(out);
    const ClassData data = SampleData(out + "/class.xls", 12, 9);
    ASSERT_TRUE(data.problems.empty());
    const PageSet set = OverviewPages(data, { L"Итоги класса — 00517 Тренажер «Пестроль»", {}, kToday });
    ASSERT_EQ(set.sectionStarts.size(), 5u);
    std::string error;
    ASSERT_TRUE(WritePdf(set.pages, out + "/summary.pdf", error)) << error;
    const std::string text = Output("pdftotext -layout '" + out + "/summary.pdf' -");
    for (const char* expected : { "Урок 13.12.2026", "Трудные свойства", "Ученики и свойства", "Успехи",
             "Ошибки в данных", "李雷", "Әлия Нұрланқызы", "😀" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Arabic comes out in logical order whatever way the line runs.
    EXPECT_TRUE(text.find("علي") != std::string::npos || text.find("يلع") != std::string::npos);
    const std::string fonts = Output("pdffonts '" + out + "/summary.pdf'");
    for (const char* face : { "DejaVu", "Droid", "Symbola" })
        EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
    const std::string sizes = Output("pdfinfo '" + out + "/summary.pdf'");
    EXPECT_NE(sizes.find("842 x 595 pts"), std::string::npos) << sizes;
    EXPECT_EQ(std::system(("pdftoppm -r 80 -png '" + out + "/summary.pdf' '" + out + "/summary'").c_str()), 0);
}

}  // namespace
}  // namespace pestrol
