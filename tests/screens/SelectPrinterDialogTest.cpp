/*
 * Exercises the printer dialog against private CUPS schedulers. Each test starts at the end screen
 * of a pupil with a report and opens the dialog by clicking the first button found on that screen.
 * It then clicks list lines and dialog buttons at their centres, running the clicks that reach
 * CUPS through AsClientOf with one scheduler's socket. The checks cover the queue list, the
 * default selection and the selection mask. Printing is checked by waiting for the queue and
 * extracting the output file's text with pdftotext, or by checking that no output file and no new
 * completed job appeared.
 */
#include "gui/IMList.h"
#include "report/CupsTestServers.h"
#include "screens/IMSelectPrinterDialog.h"
#include "screens/ScreenTestSupport.h"

#include <filesystem>

namespace pestrol::test {
namespace {

// The printer dialog over the end screen of a pupil with a report, clicked through the
// window as the pupil would, each click that reaches CUPS as a client of one scheduler.
class CupsPrintingDialog : public ScreensTest {
protected:
    void SetUp() override
    {
        // SetUp fails if the shared servers could not be started.
        ScreensTest::SetUp();
        servers = CupsTestServers::Get();
        ASSERT_NE(servers, nullptr) << "the private cupsd did not start";
        m_app->ShowStartScreen();
        Pass();
        RunToEndScreen(L"Иванов");
        // Removes output left from earlier tests, so the existence checks only see jobs from this
        // test.
        for (const char* queue : { "A", "B", "Closed" })
            std::filesystem::remove(Output(queue));
    }

    std::string Socket(const std::string& scheduler = "printers") const
    {
        return servers->Socket(scheduler);
    }
    // Output is always read from the "printers" scheduler, whichever socket the dialog was opened
    // with.
    std::string Output(const std::string& queue) const
    {
        return servers->Output("printers", queue);
    }

    void ClickAsClientOf(const std::string& socket, Point at)
    {
        AsClientOf(socket, [&] { Click(at.x, at.y); });
    }
    // The centre of a control, in the window.
    static Point CentreOf(IMControl* control)
    {
        // Starts at half the control's size and adds the left and top of the control and of each
        // ancestor. For example, a 100×20 control at (10,5) in a dialog at (200,100) gives
        // (260,115).
        Point at { control->GetRect().Width() / 2, control->GetRect().Height() / 2 };
        for (IMControl* c = control; c != nullptr; c = c->GetParent()) {
            at.x += c->GetRect().left;
            at.y += c->GetRect().top;
        }
        return at;
    }

    IMSelectPrinterDialog* OpenDialog(const std::string& socket)
    {
        // The first button found depth first on the end screen is the one clicked to open the
        // printer dialog.
        IMButton* endPrint = Find<IMButton>(TopScreen());
        ClickAsClientOf(socket, CentreOf(endPrint));
        return dynamic_cast<IMSelectPrinterDialog*>(TopScreen());
    }
    std::vector<std::wstring> Lines(IMSelectPrinterDialog* dialog) const
    {
        std::vector<std::wstring> lines;
        for (IMCaption* line : dialog->GetList()->Items())
            lines.push_back(line->GetText());
        return lines;
    }
    bool IsOpen() const { return dynamic_cast<IMSelectPrinterDialog*>(TopScreen()) != nullptr; }
    std::string PrintedText(const std::string& queue) const
    {
        // Requires WaitForQueue to succeed before converting the output PDF to text with its
        // layout kept. Errors from the conversion are discarded.
        EXPECT_TRUE(WaitForQueue(Socket(), queue));
        return CommandOutput("pdftotext -layout -enc UTF-8 '" + Output(queue) + "' - 2>/dev/null");
    }
    std::string CompletedJobs() const
    {
        // Lists the default scheduler's completed jobs with error text merged in, so a
        // before/after comparison sees any change.
        return CommandOutput("lpstat -h '" + Socket() + "' -W completed -o 2>&1");
    }

    const CupsTestServers* servers = nullptr;
};

TEST_F(CupsPrintingDialog, ListsTheSchedulersQueuesInOrderWithTheDefaultSelected)
{
    struct Case {
        std::string scheduler;
        std::vector<std::wstring> lines;
        int selected;  // -1: none
    };
    // "printers" has three queues with the second as default. "spare" has two queues and no
    // default, so nothing is selected and the mask is hidden.
    for (const Case& c : { Case { "printers", { L"A", L"B", L"Closed" }, 1 },
             Case { "spare", { L"A", L"Raw" }, -1 } }) {
        SCOPED_TRACE(c.scheduler);
        IMSelectPrinterDialog* dialog = OpenDialog(Socket(c.scheduler));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetRect(), IMSelectPrinterDialog::kPlace);
        EXPECT_EQ(Lines(dialog), c.lines);
        IMList* list = dialog->GetList();
        IMCaption* expected = c.selected < 0 ? nullptr : list->Items()[c.selected];
        EXPECT_EQ(list->GetSelected(), expected);
        // The mask is hidden exactly when nothing is selected.
        EXPECT_EQ(list->GetSelectionMask()->IsHidden(), expected == nullptr);
        ClickAsClientOf(Socket(c.scheduler), CentreOf(dialog->GetCloseButton()));
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(CupsPrintingDialog, PrintPrintsTheReportOnTheDefaultQueueAndCloses)
{
    IMSelectPrinterDialog* dialog = OpenDialog(Socket());
    ASSERT_NE(dialog, nullptr);
    ClickAsClientOf(Socket(), CentreOf(dialog->GetPrintButton()));
    EXPECT_FALSE(IsOpen());
    const std::string text = PrintedText("B");
    for (const char* expected : { "Название", "Тренажер «Пестроль»", "Номер ЦОР", "00517",
             "Ученик", "Иванов" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_FALSE(std::filesystem::exists(Output("A")));
}

TEST_F(CupsPrintingDialog, ClickingAnotherLineSelectsItAndPrintGoesThere)
{
    IMSelectPrinterDialog* dialog = OpenDialog(Socket());
    ASSERT_NE(dialog, nullptr);
    IMList* list = dialog->GetList();
    IMCaption* lineA = list->Items().at(0);
    Click(CentreOf(lineA).x, CentreOf(lineA).y);
    EXPECT_EQ(list->GetSelected(), lineA);
    // The selection mask moves to the top of the clicked line.
    EXPECT_EQ(list->GetSelectionMask()->GetRect().top, lineA->GetRect().top);
    Snapshot("select-printer-dialog");
    ClickAsClientOf(Socket(), CentreOf(dialog->GetPrintButton()));
    EXPECT_FALSE(IsOpen());
    EXPECT_NE(PrintedText("A").find("Иванов"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Output("B")));
}

TEST_F(CupsPrintingDialog, CloseAndARefusingQueuePrintNothing)
{
    const std::string before = CompletedJobs();
    IMSelectPrinterDialog* dialog = OpenDialog(Socket());
    ASSERT_NE(dialog, nullptr);
    ClickAsClientOf(Socket(), CentreOf(dialog->GetCloseButton()));
    EXPECT_FALSE(IsOpen());

    dialog = OpenDialog(Socket());
    ASSERT_NE(dialog, nullptr);
    // The third line is the Closed queue, following the order checked in the first test.
    IMCaption* closed = dialog->GetList()->Items().at(2);
    Click(CentreOf(closed).x, CentreOf(closed).y);
    ClickAsClientOf(Socket(), CentreOf(dialog->GetPrintButton()));
    EXPECT_FALSE(IsOpen()) << "closes though the queue refused the job";
    // Waits on every queue before comparing the completed-job list with the one taken at the
    // start, which must be unchanged.
    for (const char* queue : { "A", "B", "Closed" })
        EXPECT_TRUE(WaitForQueue(Socket(), queue));
    EXPECT_EQ(CompletedJobs(), before);
    for (const char* queue : { "A", "B", "Closed" })
        EXPECT_FALSE(std::filesystem::exists(Output(queue))) << queue;
}

TEST_F(CupsPrintingDialog, WithoutASchedulerTheListIsEmptyAndPrintOnlyCloses)
{
    TempFolder nowhere;
    // A socket path in an empty temp folder, where no scheduler listens, so the list is empty and
    // nothing is selected.
    const std::string socket = nowhere / "no-cupsd.sock";
    IMSelectPrinterDialog* dialog = OpenDialog(socket);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetList()->Items().empty());
    EXPECT_EQ(dialog->GetList()->GetSelected(), nullptr);
    EXPECT_TRUE(dialog->GetList()->GetSelectionMask()->IsHidden());
    ClickAsClientOf(socket, CentreOf(dialog->GetPrintButton()));
    EXPECT_FALSE(IsOpen());
    // An extra pass lets deferred removals take effect before checking that the end screen is
    // still on top.
    Pass();
    EXPECT_NE(TopScreen(), nullptr) << "the end screen stays";
}

} // namespace
} // namespace pestrol::test
