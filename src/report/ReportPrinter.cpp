#include "report/ReportPrinter.h"

#include "platform/print/Printers.h"

#include <algorithm>
#include <map>

namespace pestrol {
namespace {

// Lines top to bottom in device pixels; a line that would end within two line heights of
// the bottom edge sends the next one to a new page. The new page is opened only when a
// next line comes, so that a report ending at a page break feeds no blank sheet.
class PageWriter {
public:
    explicit PageWriter(PrinterDevice& device)
        : m_device(device)
        , m_half(device.PageWidth() / 2)
        , m_line(device.LineHeight())
        , m_column(device.AverageCharWidth())
        , m_y(m_line)
    {
    }

    // A label and its value; the value goes to half the page or, after a wider label,
    // one column unit past it.
    void WriteHeadingLine(const std::wstring& label, const std::wstring& value)
    {
        DrawPair(label, value);
        m_y += m_line;
    }

    void SkipLine() { m_y += m_line; }

    // A row's label and value; an empty row is an empty line.
    void WriteRow(const std::optional<ReportRow>& row)
    {
        if (m_breakPending) {
            m_device.EndPage();
            m_device.StartPage();
            m_y = m_line;
            m_breakPending = false;
        }
        if (row)
            DrawPair(row->label, row->value);
        if (m_y + 2 * m_line >= m_device.PageHeight())
            m_breakPending = true;
        else
            m_y += m_line;
    }

private:
    void DrawPair(const std::wstring& label, const std::wstring& value)
    {
        m_device.DrawText(m_column, m_y, label);
        m_device.DrawText(m_column + std::max(m_half, m_device.TextWidth(label) + m_column), m_y, value);
    }

    PrinterDevice& m_device;
    int m_half;
    int m_line;
    int m_column;
    int m_y;
    bool m_breakPending = false;
};

// Keyed by label, so the lines come in the labels' character order.
std::map<std::wstring, std::wstring> HeadingTable(const ReportHeading& heading)
{
    return {
        { L"Номер ЦОР", heading.catalogueNumber },
        { L"Название", heading.exerciseTitle },
        { L"Ученик", heading.pupilName },
    };
}

}  // namespace

std::unique_ptr<PrinterDevice> GetPrinterDC(const std::optional<std::wstring>& selectedPrinter)
{
    return selectedPrinter ? OpenPrinter(*selectedPrinter) : nullptr;
}

bool PrintReport(std::unique_ptr<PrinterDevice> device, const ReportHeading& heading,
    const SpreadsheetReport& report)
{
    if (device == nullptr)
        return false;
    const std::optional<WorkbookSheet> worksheet = report.ReadWorksheet();
    if (!worksheet || !worksheet->hasTable)
        return false;
    PageWriter page(*device);
    if (!device->StartDocument(kPrintJobName))
        return false;
    device->StartPage();
    for (const auto& [label, value] : HeadingTable(heading))
        page.WriteHeadingLine(label, value);
    page.SkipLine();
    for (const auto& row : worksheet->rows)
        page.WriteRow(row);
    device->EndPage();
    return device->EndDocument();
}

}  // namespace pestrol
