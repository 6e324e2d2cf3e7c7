/*
 * Tests printing against private CUPS schedulers from CupsTestServers. Each test runs client code
 * under AsClientOf with one scheduler's socket, lists, opens or prints through the platform
 * printer API, and waits for the queue. It then reads the resulting PDF with command-line PDF
 * tools: pdftotext, pdfinfo, pdffonts and pdftoppm. The tests expect queues A, B and Closed on the
 * "printers" scheduler and A and Raw on "spare", with the paper, resolutions and default they
 * assert. The fixture owns a temporary folder and a SpreadsheetReport in it, which tests fill with
 * rows before printing.
 */
#include "report/CupsTestServers.h"
#include "report/ReportPrinter.h"
#include "report/ReportTestSupport.h"

#include "platform/print/Printers.h"
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

namespace pestrol {
namespace {

using test::AsClientOf;
using test::CommandOutput;
using test::CupsTestServers;
using test::TempFolder;

// The number, title and student name, printed as the Номер ЦОР, Название and Ученик lines checked
// below.
const ReportHeading kHeading { L"00517", L"Тренажер «Пестроль»", L"Иванов" };

// Single quotes keep a path with spaces as one shell argument in the commands below.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The printed text line by line, columns separated by " | ".
std::vector<std::string> TextLines(const std::string& pdf, int page = 0)
{
    // Page 0 means the whole document; a positive page limits pdftotext to that page with -f and
    // -l.
    std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    std::istringstream text(CommandOutput("pdftotext -layout -enc UTF-8" + pages + " "
        + Quoted(pdf) + " - 2>/dev/null"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // Leading and trailing spaces and form feeds go first. Then each run of two or more spaces
        // becomes " | ", so layout gaps between columns turn into separators while single spaces
        // inside a label stay; "Пол      1500" becomes "Пол | 1500". Blank lines are dropped.
        line = std::regex_replace(line, std::regex("^ +| +$|\f"), "");
        line = std::regex_replace(line, std::regex("  +"), " | ");
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string PdfInfo(const std::string& pdf, const std::string& field)
{
    std::smatch found;
    std::string info = CommandOutput("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
    // Takes the text after "field:" and its padding up to the end of the line, or an empty string
    // if pdfinfo prints no such field.
    std::regex line(field + ": +([^\n]*)");
    return std::regex_search(info, found, line) ? found[1].str() : "";
}

// Left and top edges of the first word with this text, in points.
struct WordBox {
    // -1 marks a word that was not found, so position checks against it fail instead of matching.
    double x = -1;
    double y = -1;
};

WordBox FindWord(const std::string& pdf, const std::string& word)
{
    std::string boxes = CommandOutput("pdftotext -bbox -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    // word goes into the pattern as it is, and only the first match in the -bbox output is used.
    std::regex box("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    std::smatch found;
    if (!std::regex_search(boxes, found, box))
        return {};
    return { std::stod(found[1].str()), std::stod(found[2].str()) };
}

struct Metrics {
    // Page width, page height, line height and average character width, all in device pixels.
    int width = 0, height = 0, line = 0, column = 0;
};

Metrics MetricsOf(const PrinterDevice& device)
{
    return { device.PageWidth(), device.PageHeight(), device.LineHeight(),
        device.AverageCharWidth() };
}

class CupsPrinting : public testing::Test {
protected:
    void SetUp() override
    {
        servers = CupsTestServers::Get();
        // Get returns null when the scheduler could not start; a fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_NE(servers, nullptr) << "the private cupsd did not start";
    }

    std::string Socket(const std::string& scheduler = "printers") const
    {
        // The default is the "printers" scheduler; tests pass "spare" for the second one.
        return servers->Socket(scheduler);
    }

    // Prints the report on the queue as the printer dialog would, and waits for the job.
    bool PrintOn(const std::string& queue,
        const std::function<void(const PrinterDevice&)>& inspect = {})
    {
        // Earlier output is removed so the file read afterwards can only come from this job.
        std::filesystem::remove(servers->Output("printers", queue));
        bool printed = false;
        AsClientOf(Socket(), [&] {
            // inspect sees the device before PrintReport takes it over; a null device still goes
            // to PrintReport, whose result is returned.
            std::unique_ptr<PrinterDevice> device = GetPrinterDC(FromUtf8(queue));
            if (device != nullptr && inspect)
                inspect(*device);
            printed = PrintReport(std::move(device), kHeading, *report);
        });
        // The wait happens whether or not printing succeeded, so the output file is complete
        // before the caller reads it.
        EXPECT_TRUE(test::WaitForQueue(Socket(), queue));
        return printed;
    }

    const CupsTestServers* servers = nullptr;
    TempFolder folder;
    // Declared after folder because members are built in declaration order, and the report's path
    // comes from the folder.
    std::unique_ptr<SpreadsheetReport> report
        = std::make_unique<SpreadsheetReport>(FromUtf8(folder / "report.xls"), L"Иванов");
};

TEST_F(CupsPrinting, ListsEveryQueueInCupsOrderWithTheDefault)
{
    PrinterList printers, spare;
    AsClientOf(Socket(), [&] { printers = LocalPrinters(); });
    AsClientOf(Socket("spare"), [&] { spare = LocalPrinters(); });

    EXPECT_EQ(printers.names, (std::vector<std::wstring> { L"A", L"B", L"Closed" }));
    // defaultPrinter indexes names, so 1 is B; the spare scheduler has no default.
    EXPECT_EQ(printers.defaultPrinter, 1u);
    EXPECT_EQ(spare.names, (std::vector<std::wstring> { L"A", L"Raw" }));
    EXPECT_EQ(spare.defaultPrinter, std::nullopt);
}

TEST_F(CupsPrinting, DeviceHasTheQueuesPaperAndResolutionInPixels)
{
    Metrics a, b, raw;
    AsClientOf(Socket(), [&] {
        std::unique_ptr<PrinterDevice> deviceA = OpenPrinter(L"A");
        std::unique_ptr<PrinterDevice> deviceB = OpenPrinter(L"B");
        ASSERT_TRUE(deviceA && deviceB);
        a = MetricsOf(*deviceA);
        b = MetricsOf(*deviceB);
    });
    AsClientOf(Socket("spare"), [&] {
        std::unique_ptr<PrinterDevice> device = OpenPrinter(L"Raw");
        ASSERT_TRUE(device);
        raw = MetricsOf(*device);
    });
    // The printable areas of A4 at 300 dpi and Letter at 600 dpi: the paper less margins of
    // 18 points left and right, 36 points top and bottom.
    EXPECT_NEAR(a.width, (595 - 36) * 300 / 72, 1);
    // In integer arithmetic, A at 300 dpi is (595 − 36) × 300 / 72 = 2329 by (842 − 72) × 300 / 72
    // = 3208, and B at 600 dpi is 4800 by 6000.
    EXPECT_NEAR(a.height, (842 - 72) * 300 / 72, 1);
    EXPECT_NEAR(b.width, (612 - 36) * 600 / 72, 1);
    EXPECT_NEAR(b.height, (792 - 72) * 600 / 72, 1);
    // A queue that names neither: A4 at 300 dpi, all of it.
    EXPECT_EQ(raw.width, 2480);
    // 2480 × 3508 is the whole 210 × 297 mm sheet at 300 dpi, with no margins taken off.
    EXPECT_EQ(raw.height, 3508);
    // Raw has A's resolution, so the same face gives the same line height.
    EXPECT_EQ(raw.line, a.line);
    // A 12-point face: 50 pixels at 300 dpi, with some leading.
    EXPECT_GE(a.line, 50);
    EXPECT_LE(a.line, 75);
    EXPECT_GE(a.column, 15);
    EXPECT_LE(a.column, 35);
    // B has twice A's resolution, so the same face measures about twice as many pixels.
    EXPECT_NEAR(b.line, 2 * a.line, 2);
    EXPECT_NEAR(b.column, 2 * a.column, 2);
}

TEST_F(CupsPrinting, PrintsTheHeadingAndTheRowsWithCyrillicOnTheChosenQueue)
{
    std::wstring wide = L"Длинная подпись строки, шире половины страницы: съешь же ещё";
    report->AddRow(L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String");
    report->AddRow(L"Пол", L"1500", L"Number");
    report->AddEmptyRow();
    report->AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
    report->AddRow(wide, L"77", L"Number");
    std::filesystem::remove(servers->Output("printers", "A"));

    Metrics page;
    int wideWidth = 0;
    ASSERT_TRUE(PrintOn("B", [&](const PrinterDevice& device) {
        page = MetricsOf(device);
        wideWidth = device.TextWidth(wide);
    }));
    // The label must reach past half the page, where values start, and stay short of the right
    // edge, so its value's placement after the label can be checked.
    ASSERT_GT(wideWidth, page.width / 2);
    ASSERT_LT(wideWidth, page.width * 4 / 5);

    std::string pdf = servers->Output("printers", "B");
    std::vector<std::string> expected {
        "Название | Тренажер «Пестроль»",
        "Номер ЦОР | 00517",
        "Ученик | Иванов",
        "Время начала работы с упражнением | 09-December-2008 14:05",
        "Пол | 1500",
        "Общее время работы с упражнением. с. | 42",
        ToUtf8(wide) + " 77",  // one column unit apart: one space to pdftotext
    };
    EXPECT_EQ(TextLines(pdf), expected);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    // 612 x 792 points is Letter, B's paper; a job on A would be 595 x 842.
    EXPECT_EQ(PdfInfo(pdf, "Page size").substr(0, 9), "612 x 792");
    // The report goes only to the chosen queue, so A gets no output.
    EXPECT_FALSE(std::filesystem::exists(servers->Output("printers", "A")));

    // Device pixels to points from the left margin; lines L apart, the empty line and the
    // empty row a line each.
    double scale = 72.0 / 600;
    // B is 600 dpi, so scale turns device pixels into points. column is the 18-point left margin
    // plus one column unit, where labels start, and half is half the printable width, where values
    // start.
    double line = page.line * scale;
    double column = 18 + page.column * scale;
    double half = page.width / 2 * scale;
    EXPECT_NEAR(FindWord(pdf, "Название").x, column, 1);
    EXPECT_NEAR(FindWord(pdf, "Тренажер").x, column + half, 1);
    EXPECT_NEAR(FindWord(pdf, "1500").x, column + half, 1);
    EXPECT_NEAR(FindWord(pdf, "Время").y - FindWord(pdf, "Ученик").y, 2 * line, 0.5);
    EXPECT_NEAR(FindWord(pdf, "Общее").y - FindWord(pdf, "Пол").y, 2 * line, 0.5);
    // Название and Ученик are two lines apart because Номер ЦОР lies between them.
    EXPECT_NEAR(FindWord(pdf, "Ученик").y - FindWord(pdf, "Название").y, 2 * line, 0.5);
    // The wide label pushes its value one column unit past its end.
    EXPECT_NEAR(FindWord(pdf, "77").x, 18 + (2 * page.column + wideWidth) * scale, 1);
    std::string pageLog = test::ReadBytes(servers->Folder("printers") + "/log/page_log");
    // The scheduler's page log must hold a line for queue B with a numeric field followed by
    // "Print1: Printing".
    EXPECT_TRUE(std::regex_search(pageLog, std::regex("(^|\n)B [0-9]+ Print1: Printing\n")))
        << pageLog;

    // Page 1 is rasterised at 60 dpi to printed-report.png in the working directory; only the
    // file's existence is checked.
    CommandOutput("pdftoppm -png -r 60 -f 1 -singlefile " + Quoted(pdf) + " printed-report");
    EXPECT_TRUE(std::filesystem::exists("printed-report.png"));
}

// Rows from y = 5 L, one line each; a row at y ends the page when y + 2 L >= H.
int RowsOnFirstPage(const Metrics& page)
{
    // Example: for A, 3208 pixels high, with a line of 60, y runs from 300 while y + 120 < 3208,
    // so up to 3060. That gives 47 loop steps plus the first row, 48 rows.
    int rows = 1;
    for (int y = 5 * page.line; y + 2 * page.line < page.height; y += page.line)
        ++rows;
    return rows;
}

TEST_F(CupsPrinting, LongReportContinuesOnASecondPageAtTheRightRow)
{
    Metrics page;
    AsClientOf(Socket(), [&] { page = MetricsOf(*OpenPrinter(L"A")); });
    // Adding three rows more than fit puts exactly three on page two.
    int first = RowsOnFirstPage(page);
    for (int i = 1; i <= first + 3; ++i)
        report->AddRow(L"Строка " + std::to_wstring(i), std::to_wstring(i * 10), L"Number");

    ASSERT_TRUE(PrintOn("A"));

    std::string pdf = servers->Output("printers", "A");
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
    EXPECT_EQ(PdfInfo(pdf, "Page size").substr(0, 9), "595 x 842");
    std::vector<std::string> one = TextLines(pdf, 1), two = TextLines(pdf, 2);
    // Page one holds the three heading lines and the first rows; TextLines drops the blank line
    // between them.
    ASSERT_EQ(one.size(), 3u + first);
    EXPECT_EQ(one.back(), "Строка " + std::to_string(first) + " | " + std::to_string(first * 10));
    std::vector<std::string> rest;
    for (int i = first + 1; i <= first + 3; ++i)
        rest.push_back("Строка " + std::to_string(i) + " | " + std::to_string(i * 10));
    EXPECT_EQ(two, rest);
    // The second page starts one line below the top margin.
    double scale = 72.0 / 300;
    std::string boxes = CommandOutput("pdftotext -bbox -f 2 -l 2 " + Quoted(pdf) + " - 2>/dev/null");
    std::smatch top;
    // The first word box on page two gives the top of its first row.
    ASSERT_TRUE(std::regex_search(boxes, top, std::regex("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"")));
    EXPECT_NEAR(std::stod(top[1].str()), 36 + page.line * scale, 2);
}

// Names in any script print as themselves: the text goes through Pango, which finds a face
// for Chinese, Arabic and emoji.
TEST_F(CupsPrinting, NamesInEveryScriptPrintWithTheFacesThatHoldThem)
{
    const ReportHeading heading { L"00517", L"Тренажер «Пестроль»", L"李雷 😀" };
    // An Arabic row label, while the heading's student name mixes Chinese with an emoji.
    report->AddRow(L"علي", L"1500", L"Number");
    std::filesystem::remove(servers->Output("printers", "A"));
    AsClientOf(Socket(), [&] { EXPECT_TRUE(PrintReport(GetPrinterDC(L"A"), heading, *report)); });
    EXPECT_TRUE(test::WaitForQueue(Socket(), "A"));
    const std::string pdf = servers->Output("printers", "A");
    const std::string text = CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    for (const char* expected : { "李雷", "😀", "علي", "Тренажер" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    const std::string fonts = CommandOutput("pdffonts " + Quoted(pdf) + " 2>/dev/null");
    // Each face name is matched as a substring of pdffonts' listing of the faces in the PDF.
    for (const char* face : { "Droid", "Symbola", "DejaVu" })
        EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
}

// Pages laid out in points (the class overview's A4 landscape) print as their own job on the
// queue's paper, their texts as text.
TEST_F(CupsPrinting, LaidOutPagesPrintAsAJobOfTheirOwn)
{
    Page page;
    page.items.push_back(PageText { 36, 36, 400, L"Трудные свойства 李雷", 16, true });
    page.items.push_back(PageBox { 36, 80, 200, 20, 0xFFA6A6A6, 0xFF595959, 0.5 });
    std::filesystem::remove(servers->Output("printers", "A"));
    bool printed = false;
    // The same page twice makes a two-page job, checked through the page count below.
    AsClientOf(Socket(), [&] { printed = OpenPrinter(L"A")->PrintPages(L"Итоги класса", { page, page }); });
    EXPECT_TRUE(printed);
    EXPECT_TRUE(test::WaitForQueue(Socket(), "A"));
    const std::string pdf = servers->Output("printers", "A");
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
    const std::string text = CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    EXPECT_NE(text.find("Трудные свойства 李雷"), std::string::npos) << text;
    // This starts as true so the check fails if PrintPages is never reached; the Closed queue must
    // make it return false.
    bool refused = true;
    AsClientOf(Socket(), [&] { refused = OpenPrinter(L"Closed")->PrintPages(L"Итоги класса", { page }); });
    EXPECT_FALSE(refused);
}

TEST_F(CupsPrinting, QueueRejectingJobsPrintsNothing)
{
    report->AddRow(L"Пол", L"1500", L"Number");
    // Closed refuses jobs: PrintReport returns false, no output file appears and lpstat lists no
    // job for it.
    EXPECT_FALSE(PrintOn("Closed"));
    EXPECT_FALSE(std::filesystem::exists(servers->Output("printers", "Closed")));
    EXPECT_EQ(CommandOutput("lpstat -h " + Quoted(Socket()) + " -W all -o Closed 2>&1"), "");
}

TEST_F(CupsPrinting, PrinterGoneBeforeTheJobIsSubmittedPrintsNothing)
{
    std::string lpadmin = "lpadmin -h " + Quoted(Socket("spare"));
    // Adds a queue Gone on the spare scheduler with a generic PDF printer description; -E lets it
    // accept jobs.
    ASSERT_EQ(std::system((lpadmin + " -p Gone -E -v file:///dev/null -P "
                              "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd 2>/dev/null")
                              .c_str()),
        0);
    AsClientOf(Socket("spare"), [&] {
        std::unique_ptr<PrinterDevice> device = OpenPrinter(L"Gone");
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->StartDocument(kPrintJobName));
        device->StartPage();
        device->DrawText(10, 10, L"Пол");
        device->EndPage();
        // The queue is deleted after the page is drawn but before EndDocument, so the failure is
        // at submission, and afterwards the queue can no longer be opened.
        std::system((lpadmin + " -x Gone").c_str());
        EXPECT_FALSE(device->EndDocument());
        EXPECT_EQ(OpenPrinter(L"Gone"), nullptr);
    });
}

TEST_F(CupsPrinting, WithoutASchedulerThereAreNoPrintersAndNothingPrints)
{
    report->AddRow(L"Пол", L"1500", L"Number");
    // A socket path in the temporary folder with nothing behind it acts as a missing scheduler:
    // the list is empty, opening fails and printing with the null device returns false.
    AsClientOf(folder / "no-cupsd.sock", [&] {
        PrinterList printers = LocalPrinters();
        EXPECT_TRUE(printers.names.empty());
        EXPECT_EQ(printers.defaultPrinter, std::nullopt);
        EXPECT_EQ(OpenPrinter(L"B"), nullptr);
        EXPECT_FALSE(PrintReport(GetPrinterDC(L"B"), kHeading, *report));
    });
}

}  // namespace
}  // namespace pestrol
