/*
 * Checks the overview pages built from a sample class read through ClassReader. One test writes
 * them to a PDF and inspects it with the Poppler command-line tools; the other walks the page
 * items to check the order of pupils and their clickable names. SampleData writes a generated
 * report with the given pupil and attempt counts and reads it as of kToday; Output captures a
 * shell command's standard output.
 */
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "overview/SampleClass.h"

#include <filesystem>

#include "platform/pages/PageCanvas.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // If popen fails the text stays empty, so the checks below fail on missing text instead of
    // crashing.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until fread returns 0 at the end of the output.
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
    // Five section starts, one for each heading the text check looks for below.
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
    // 842 × 595 points is A4 in landscape.
    EXPECT_NE(sizes.find("842 x 595 pts"), std::string::npos) << sizes;
    // Page pictures are written beside the PDF at 80 dpi.
    EXPECT_EQ(std::system(("pdftoppm -r 80 -png '" + out + "/summary.pdf' '" + out + "/summary'").c_str()), 0);
}

// The texts of the pages' items, in order.
std::wstring TextOf(const std::vector<Page>& pages)
{
    std::wstring text;
    for (const Page& page : pages)
        for (const PageItem& item : page.items)
            if (const auto* shown = std::get_if<PageText>(&item))
                text += shown->text + L"\n";
    return text;
}

// Ranked, the pages that list pupils say so and list the slowest first; a pupil's name is a
// hotspot over the name that gives the pupil's place in the class list.
TEST(OverviewPages, RankedPagesSayTheirOrderAndNamesCanBeClicked)
{
    const std::string out = PESTROL_TEST_BINARY_DIR "/overview";
    std::filesystem::create_directories(out);
    const ClassData data = SampleData(out + "/ranked.xls", 5, 4);
    const std::vector<std::wstring> classList = PupilsOf(data.attempts);
    const std::vector<std::wstring> ranked = OrderedPupils(data.attempts, PupilOrder::NeedsHelp);
    // The sample has to rank differently from the class list, or the two orders could not be told
    // apart.
    ASSERT_NE(ranked, classList);
    for (const PupilOrder order : { PupilOrder::ClassList, PupilOrder::NeedsHelp }) {
        SCOPED_TRACE(static_cast<int>(order));
        const PageSet set = OverviewPages(data, { L"Итоги", {}, kToday, order });
        const std::wstring text = TextOf(set.pages);
        const std::size_t notes = [&] {
            std::size_t count = 0;
            for (std::size_t at = text.find(L"Сначала те, кому трудно"); at != std::wstring::npos;
                 at = text.find(L"Сначала те, кому трудно", at + 1))
                ++count;
            return count;
        }();
        // When ranked, three pages carry the note; in class-list order, none.
        EXPECT_EQ(notes, order == PupilOrder::NeedsHelp ? 3u : 0u);
        const std::vector<std::wstring>& expected = order == PupilOrder::NeedsHelp ? ranked : classList;
        // The grid section's first page, found through sectionStarts indexed by the section's
        // number.
        const Page& grid = set.pages[set.sectionStarts[static_cast<int>(OverviewSection::Grid)]];
        ASSERT_EQ(grid.hotspots.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const PageHotspot& spot = grid.hotspots[i];
            const auto place = std::find(classList.begin(), classList.end(), expected[i]) - classList.begin();
            // A hotspot's code is kFirstPupilCode plus the pupil's class-list index, whichever
            // order the page shows.
            EXPECT_EQ(spot.code, kFirstPupilCode + place) << i;
            const auto name = std::find_if(grid.items.begin(), grid.items.end(), [&](const PageItem& item) {
                const auto* shown = std::get_if<PageText>(&item);
                return shown != nullptr && shown->text == expected[i];
            });
            ASSERT_NE(name, grid.items.end());
            // The name's y is the hotspot's y plus 2, within 0.01.
            EXPECT_NEAR(std::get<PageText>(*name).y, spot.y + 2, 0.01);
        }
    }
}

}  // namespace
}  // namespace pestrol
