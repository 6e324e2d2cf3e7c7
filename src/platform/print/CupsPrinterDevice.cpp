/*
 * Implements the printer device over CUPS. Sizes and text metrics are given in device pixels
 * worked out from the target's paper, margins and dots per inch, while drawn text is kept in
 * points on Page lists. StartDocument checks that the queue accepts jobs and reserves a temporary
 * PDF path; StartPage, DrawText and EndPage fill the last page; EndDocument writes the PDF and
 * submits it with cupsPrintFile2. PrintPages takes the same route with ready pages and asks for
 * fit-to-page. The Document owns the temporary file and removes it when destroyed.
 */
#include "platform/print/CupsPrinterDevice.h"

#include "platform/base/Utf8.h"

#include "platform/pages/PageCanvas.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace pestrol {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMmPerInch = 25.4;
// The size of the printer's text: the desktop's usual sans size.
constexpr double kFontPoints = 12;

}  // namespace

// Device pixels are what the page algorithm counts in; the text is laid out by Pango in
// points, with a face for every script, and drawn on the same path as every other page.
struct CupsPrinterDevice::Font {
    double pixelsPerPoint = 1;
    int lineHeight = 1;
    int averageWidth = 1;

    // Points per pixel use the horizontal resolution and line height the vertical one, each at
    // least 1. At 300 dpi there are 300/72 ≈ 4.17 pixels per point, and a 14-point line becomes
    // ceil(14 × 300 / 72) = ceil(58.33) = 59 pixels.
    explicit Font(const PrintTarget& target)
        : pixelsPerPoint(target.xDpi / kPointsPerInch)
    {
        const FontMetrics metrics = SansMetrics(kFontPoints);
        lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineHeight * target.yDpi / kPointsPerInch)));
        averageWidth = std::max(1, static_cast<int>(std::lround(metrics.averageCharWidth * pixelsPerPoint)));
    }
};

// The pages of one job, drawn into a PDF file when it ends; the file is removed once CUPS
// has it or the job is dropped.
struct CupsPrinterDevice::Document {
    std::string path;
    std::string jobName;
    std::vector<Page> pages;
    bool pageOpen = false;
    bool fitToPaper = false;

    // The destructor runs whenever the document is dropped: when a new StartDocument replaces it,
    // when WritePdf fails, or at the end of EndDocument after cupsPrintFile2 has returned.
    ~Document()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
};

namespace {

// mkstemps keeps the 4-character ".pdf" suffix and fills in the Xs; creating the file reserves a
// unique name. The descriptor is closed because WritePdf later opens the file by path. Returns
// empty on failure, and falls back to /tmp when TMPDIR is unset or empty.
std::string TempPdfPath()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder ? folder : "/tmp")
        + "/pestrol-print-XXXXXX.pdf";
    int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    close(fd);
    return path;
}

// A destination CUPS does not know counts as refusing; one that does not report the option counts
// as accepting; only the exact value "false" refuses.
bool AcceptsJobs(const PrintTarget& target)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, target.queue.c_str(),
        target.instance.empty() ? nullptr : target.instance.c_str());
    if (dest == nullptr)
        return false;
    const char* accepting
        = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    bool accepts = accepting == nullptr || std::strcmp(accepting, "false") != 0;
    cupsFreeDests(1, dest);
    return accepts;
}

}  // namespace

CupsPrinterDevice::CupsPrinterDevice(PrintTarget target)
    : m_target(std::move(target))
    , m_font(std::make_unique<Font>(m_target))
{
}

CupsPrinterDevice::~CupsPrinterDevice() = default;

// A4 at 210 mm with no margins and 300 dpi gives 210 / 25.4 × 300 ≈ 2480.3, rounded to 2480
// pixels.
int CupsPrinterDevice::PageWidth() const
{
    double printable = m_target.widthMm - m_target.leftMm - m_target.rightMm;
    return static_cast<int>(std::lround(printable / kMmPerInch * m_target.xDpi));
}

int CupsPrinterDevice::PageHeight() const
{
    double printable = m_target.heightMm - m_target.topMm - m_target.bottomMm;
    return static_cast<int>(std::lround(printable / kMmPerInch * m_target.yDpi));
}

int CupsPrinterDevice::LineHeight() const { return m_font->lineHeight; }

int CupsPrinterDevice::AverageCharWidth() const { return m_font->averageWidth; }

int CupsPrinterDevice::TextWidth(std::wstring_view text) const
{
    return static_cast<int>(std::lround(MeasureText(text, kFontPoints, false).width * m_font->pixelsPerPoint));
}

bool CupsPrinterDevice::StartDocument(const std::wstring& jobName)
{
    // Drops any unfinished document first, deleting its file, so a refused start leaves no
    // document and later page calls do nothing.
    m_document.reset();
    if (!AcceptsJobs(m_target))
        return false;
    auto document = std::make_unique<Document>();
    document->path = TempPdfPath();
    if (document->path.empty())
        return false;
    document->jobName = ToUtf8(jobName);
    m_document = std::move(document);
    return true;
}

void CupsPrinterDevice::StartPage()
{
    if (m_document == nullptr)
        return;
    // The page is the whole paper in points (A4 ≈ 595.3 × 841.9), not the printable area; DrawText
    // adds the margins back.
    m_document->pages.push_back(Page { m_target.widthMm / kMmPerInch * kPointsPerInch,
        m_target.heightMm / kMmPerInch * kPointsPerInch, {}, {} });
    m_document->pageOpen = true;
}

void CupsPrinterDevice::DrawText(int x, int y, std::wstring_view text)
{
    if (m_document == nullptr || !m_document->pageOpen)
        return;
    // Converts printable-area pixels to paper points. For example, x = 300 at 300 dpi with a 5 mm
    // left margin gives 14.17 + 72 = 86.17 points.
    const double left = m_target.leftMm / kMmPerInch * kPointsPerInch;
    const double top = m_target.topMm / kMmPerInch * kPointsPerInch;
    m_document->pages.back().items.push_back(PageText { left + x * kPointsPerInch / m_target.xDpi,
        top + y * kPointsPerInch / m_target.yDpi, 0, std::wstring(text), kFontPoints });
}

void CupsPrinterDevice::EndPage()
{
    if (m_document != nullptr)
        m_document->pageOpen = false;
}

bool CupsPrinterDevice::EndDocument()
{
    if (m_document == nullptr)
        return false;
    // Moving the document out first means it is gone however this returns, and its destructor
    // removes the PDF.
    std::unique_ptr<Document> document = std::move(m_document);
    std::string error;
    if (!WritePdf(document->pages, document->path, error))
        return false;
    cups_option_t* options = nullptr;
    int count = 0;
    if (document->fitToPaper)
        count = cupsAddOption("fit-to-page", "true", count, &options);
    int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, m_target.queue.c_str(), document->path.c_str(),
        document->jobName.c_str(), count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 gives a positive job id on success and 0 on failure.
    return job > 0;
}

bool CupsPrinterDevice::PrintPages(const std::wstring& jobName, const std::vector<Page>& pages)
{
    if (!StartDocument(jobName))
        return false;
    // Replaces the pages wholesale. fitToPaper adds the fit-to-page option, so pages laid out in
    // points for another size are scaled by CUPS.
    m_document->pages = pages;
    m_document->fitToPaper = true;
    return EndDocument();
}

}  // namespace pestrol
