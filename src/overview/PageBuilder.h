#pragma once

// Pages of the class overview filled from the top: each with the overview's heading, a new
// one when the next block does not fit, and every page's number once all are made.

#include "platform/pages/Page.h"

#include <string>
#include <vector>

namespace pestrol {

// A4 landscape in points, with its margins.
constexpr double kPageWidth = 842;
constexpr double kPageHeight = 595;
constexpr double kMargin = 36;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;

// Greys that stay apart on a black-and-white printout.
constexpr Colour kDarkGrey = 0xFF595959;
constexpr Colour kMidGrey = 0xFFA6A6A6;
constexpr Colour kLightGrey = 0xFFD9D9D9;
constexpr Colour kFaintGrey = 0xFFF2F2F2;

class PageBuilder {
public:
    // `heading` above every page, `period` beside the section's name.
    PageBuilder(std::wstring heading, std::wstring period);

    // A new page for a section; its first content line is at Y().
    void StartSection(const std::wstring& name);
    // Room for `height` points on the current page, or a new page of the same section.
    // True when a new page was started.
    bool Reserve(double height);
    double Y() const { return m_y; }
    void Advance(double height) { m_y += height; }

    void Add(PageItem item);
    // A place on the current page a window's user may click.
    void Add(const PageHotspot& spot);
    // One line of text; long text is shortened with "…".
    void Text(double x, double y, double width, const std::wstring& text, double points = 9,
        bool bold = false, PageText::Align align = PageText::Align::Left, Colour colour = kOpaqueBlack);
    // Text wrapped within the width at the current line; the height it took is skipped.
    void Paragraph(const std::wstring& text, double points = 9);

    // The first page of each section, in the order they were started.
    const std::vector<std::size_t>& SectionStarts() const { return m_sectionStarts; }
    // The pages, each numbered "стр. n из N".
    std::vector<Page> Finish();

private:
    void NewPage();

    std::wstring m_heading;
    std::wstring m_period;
    std::wstring m_section;
    std::vector<Page> m_pages;
    std::vector<std::size_t> m_sectionStarts;
    double m_y = 0;
};

}  // namespace pestrol
