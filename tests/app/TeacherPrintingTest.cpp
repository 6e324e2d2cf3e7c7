/*
 * Tests the teacher window's printing end to end. A TeacherWindowDriver runs the real window as a
 * client of a private CUPS scheduler, whose socket AsClientOf selects, and feeds it clicks and
 * keys in steps. Each test copies what it saw out of the client scope into locals and checks them
 * afterwards, then reads the queue's output file with pdfinfo and pdftotext. The fixture clears
 * earlier output and turns queue names into the dialog's hotspot codes.
 */
#include "app/TeacherWindowDriver.h"

#include "platform/base/Utf8.h"
#include "platform/print/Printers.h"
#include "report/CupsTestServers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace pestrol {
namespace {

using test::AsClientOf;
using test::CommandOutput;
using test::CupsTestServers;
using test::TeacherWindowDriver;

// The overview's printer dialog in the real window, printing on the private schedulers'
// queues (A, B the default, Closed rejecting jobs).
class CupsPrintingTeacherWindow : public testing::Test {
protected:
    // Old output of all three queues is removed so that an existence check only sees this test's
    // jobs. Without a scheduler the test stops here.
    void SetUp() override
    {
        servers = CupsTestServers::Get();
        ASSERT_NE(servers, nullptr) << "the private cupsd did not start";
        for (const char* queue : { "A", "B", "Closed" })
            std::filesystem::remove(servers->Output("printers", queue));
    }

    // The place of a queue in the dialog's list, as CUPS orders them.
    int CodeOf(const std::wstring& queue) const
    {
        // Needs printers to be filled inside the client scope first. A queue that is not listed
        // fails the expectation and yields the code just past the last listed one. With names A,
        // B, Closed, B gives kFirstPrinterCode + 1.
        const auto found = std::find(printers.names.begin(), printers.names.end(), queue);
        EXPECT_NE(found, printers.names.end()) << ToUtf8(queue);
        return kFirstPrinterCode + static_cast<int>(found - printers.names.begin());
    }

    static std::wstring DialogText(const TeacherWindowDriver& driver)
    {
        // When no dialog is shown, the text reads as empty.
        return driver.Shown().dialog ? TeacherWindowDriver::TextOf(*driver.Shown().dialog) : L"";
    }

    const CupsTestServers* servers = nullptr;
    PrinterList printers;
};

// P opens the dialog with every queue and the default one chosen; a click chooses another,
// «Печать» sends the pages as shown, without the bar, to that queue alone.
TEST_F(CupsPrintingTeacherWindow, PrintsThePagesOnTheQueueChosenInTheDialog)
{
    std::size_t pages = 0;
    std::wstring listed;
    std::vector<int> chosenFirst;
    std::wstring status;
    // Starts true so that the check below fails if the driver never got to set it.
    bool dialogLeft = true;
    AsClientOf(servers->Socket("printers"), [&] {
        printers = LocalPrinters();
        TeacherWindowDriver driver;
        // The codes of the hotspots the dialog marks as chosen.
        auto chosen = [&] {
            std::vector<int> marked;
            for (const PageHotspot& spot : driver.Shown().dialog->hotspots)
                if (spot.marked)
                    marked.push_back(spot.code);
            return marked;
        };
        // The steps are given in order, each acting on what the previous one left shown.
        EXPECT_TRUE(driver.Run({
            [&] { driver.Click('p'); },
            [&] {
                ASSERT_TRUE(driver.Shown().dialog);
                listed = DialogText(driver);
                chosenFirst = chosen();
                driver.Click(CodeOf(L"A"));
            },
            [&] {
                EXPECT_EQ(chosen(), std::vector<int> { CodeOf(L"A") });
                driver.Click(kPageEnter);
            },
        }));
        pages = driver.Shown().pages.size();
        status = TeacherWindowDriver::TextOf(driver.Shown().bar);
        dialogLeft = driver.Shown().dialog.has_value();
    });
    EXPECT_NE(listed.find(L"B (по умолчанию)"), std::wstring::npos) << ToUtf8(listed);
    EXPECT_NE(listed.find(L"Closed"), std::wstring::npos) << ToUtf8(listed);
    EXPECT_EQ(chosenFirst, std::vector<int> { CodeOf(L"B") });
    EXPECT_FALSE(dialogLeft);
    EXPECT_NE(status.find(L"Отправлено на принтер «A»"), std::wstring::npos) << ToUtf8(status);
    // The job is waited for before its PDF is looked at.
    ASSERT_TRUE(test::WaitForQueue(servers->Socket("printers"), "A"));
    const std::string pdf = servers->Output("printers", "A");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(servers->Output("printers", "B")));
    std::smatch count;
    // The printed PDF must have as many pages as the window showed. It must also carry each page's
    // title and none of the bar's texts.
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    ASSERT_TRUE(std::regex_search(info, count, std::regex("Pages: +([0-9]+)"))) << info;
    EXPECT_EQ(count[1].str(), std::to_string(pages));
    const std::string text = CommandOutput("pdftotext -enc UTF-8 '" + pdf + "' - 2>/dev/null");
    for (const char* page :
        { "Урок", "Трудные свойства", "Ученики и свойства", "Успехи", "Ошибки в данных" })
        EXPECT_NE(text.find(page), std::string::npos) << page;
    for (const char* bar : { "Печать…", "Период:", "Сначала кому трудно", "Esc — закрыть" })
        EXPECT_EQ(text.find(bar), std::string::npos) << bar;
}

// A queue that rejects the job: the dialog stays and says so; another printer chosen, the
// refusal goes and the job goes there.
TEST_F(CupsPrintingTeacherWindow, ARefusedJobIsSaidInTheDialog)
{
    std::wstring said;
    std::wstring afterChoosing;
    std::string errors;
    bool dialogLeft = true;
    AsClientOf(servers->Socket("printers"), [&] {
        printers = LocalPrinters();
        TeacherWindowDriver driver;
        // P opens the dialog, the click chooses Closed, and Return prints there and is refused. Up
        // then moves the choice, and the second Return prints on that queue.
        EXPECT_TRUE(driver.Run({
            [&] { driver.Key(SDL_SCANCODE_P); },
            [&] { driver.Click(CodeOf(L"Closed")); },
            [&] { driver.Key(SDL_SCANCODE_RETURN); },
            [&] {
                said = DialogText(driver);
                driver.Key(SDL_SCANCODE_UP);
            },
            [&] {
                afterChoosing = DialogText(driver);
                driver.Key(SDL_SCANCODE_RETURN);
            },
        }));
        errors = driver.Errors();
        dialogLeft = driver.Shown().dialog.has_value();
    });
    EXPECT_NE(said.find(L"Принтер «Closed» не принял задание"), std::wstring::npos) << ToUtf8(said);
    EXPECT_NE(errors.find("Closed"), std::string::npos) << errors;
    EXPECT_EQ(afterChoosing.find(L"не принял"), std::wstring::npos) << ToUtf8(afterChoosing);
    EXPECT_FALSE(dialogLeft);
    // The queue one above Closed in the dialog's list, where Up moved the choice. With A, B,
    // Closed, Closed is code kFirstPrinterCode + 2 and this picks index 1, B.
    const std::string queue = ToUtf8(
        printers.names[static_cast<std::size_t>(CodeOf(L"Closed") - kFirstPrinterCode - 1)]);
    EXPECT_TRUE(test::WaitForQueue(servers->Socket("printers"), queue));
    EXPECT_TRUE(std::filesystem::exists(servers->Output("printers", queue))) << queue;
}

// No scheduler, no printers: the dialog says so in Russian and only closes.
TEST_F(CupsPrintingTeacherWindow, WithoutPrintersTheDialogSaysSoAndCloses)
{
    test::TempFolder folder;
    std::wstring said;
    bool closed = false;
    // A socket path in an empty folder, so no scheduler answers.
    AsClientOf(folder / "no-cupsd.sock", [&] {
        TeacherWindowDriver driver;
        EXPECT_TRUE(driver.Run({
            [&] { driver.Key(SDL_SCANCODE_P); },
            [&] {
                said = DialogText(driver);
                // No hotspot exists for the first printer's code, because the list is empty.
                EXPECT_EQ(driver.Window().HotspotCentre(kFirstPrinterCode), std::nullopt);
                driver.Click(kPageEscape);
            },
            [&] { closed = !driver.Shown().dialog; },
        }));
    });
    EXPECT_NE(said.find(L"Принтеров нет"), std::wstring::npos) << ToUtf8(said);
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace pestrol
