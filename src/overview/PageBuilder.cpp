/*
 * Builds the overview's pages from the top down. StartSection and Reserve open pages through
 * NewPage, which draws the heading, section name, period and a rule, then puts Y at the content
 * top. Add, Text and Paragraph append to the last page, so a page must already be open. Finish
 * appends the page numbers and hands the pages over.
 */
#include "overview/PageBuilder.h"

#include "platform/pages/PageCanvas.h"

namespace pestrol {
namespace {

// Content starts 8 points below the rule under each page's heading.
constexpr double kContentTop = 78;
constexpr double kContentBottom = kPageHeight - kMargin;

}  // namespace

PageBuilder::PageBuilder(std::wstring heading, std::wstring period)
    : m_heading(std::move(heading))
    , m_period(std::move(period))
{
}

void PageBuilder::StartSection(const std::wstring& name)
{
    m_section = name;
    // Recorded before NewPage, so the index is that of the section's own first page.
    m_sectionStarts.push_back(m_pages.size());
    NewPage();
}

bool PageBuilder::Reserve(double height)
{
    // Having no page yet always counts as having no room.
    if (!m_pages.empty() && m_y + height <= kContentBottom)
        return false;
    NewPage();
    return true;
}

void PageBuilder::Add(PageItem item)
{
    m_pages.back().items.push_back(std::move(item));
}

void PageBuilder::Add(const PageHotspot& spot)
{
    m_pages.back().hotspots.push_back(spot);
}

void PageBuilder::Text(double x, double y, double width, const std::wstring& text, double points,
    bool bold, PageText::Align align, Colour colour)
{
    Add(PageText { x, y, width, text, points, bold, align, true, colour });
}

void PageBuilder::Paragraph(const std::wstring& text, double points)
{
    const double height = MeasureText(text, points, false, kContentWidth).height;
    Reserve(height);
    Add(PageText { kMargin, m_y, kContentWidth, text, points, false, PageText::Align::Left, false,
        kOpaqueBlack });
    m_y += height;
}

std::vector<Page> PageBuilder::Finish()
{
    // Numbers are added last, once the total is known; they sit 10 points below the bottom margin.
    const std::wstring total = std::to_wstring(m_pages.size());
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i].items.push_back(PageText { kMargin, kPageHeight - kMargin + 10, kContentWidth,
            L"стр. " + std::to_wstring(i + 1) + L" из " + total, 8, false, PageText::Align::Right,
            true, kDarkGrey });
    return std::move(m_pages);
}

void PageBuilder::NewPage()
{
    m_pages.push_back(Page { kPageWidth, kPageHeight, {}, {} });
    Text(kMargin, kMargin - 8, kContentWidth * 0.5, m_heading, 9, false, PageText::Align::Left, kDarkGrey);
    Text(kMargin, kMargin + 8, kContentWidth * 0.6, m_section, 16, true);
    Text(kMargin + kContentWidth * 0.6, kMargin + 12, kContentWidth * 0.4, m_period, 10, false,
        PageText::Align::Right);
    Add(PageLine { kMargin, kContentTop - 8, kMargin + kContentWidth, kContentTop - 8, kMidGrey, 0.75 });
    m_y = kContentTop;
}

}  // namespace pestrol
