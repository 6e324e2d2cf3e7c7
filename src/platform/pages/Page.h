#pragma once

// A page laid out once, as a short list of what to draw: filled or framed rectangles,
// lines and texts, in points (1/72 inch) from the page's top left corner. The same list is
// drawn into a window at the screen's scale, into a PDF and into a print job, so what the
// teacher sees is what the paper shows.

#include "platform/base/Colour.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace pestrol {

struct PageBox {
    double x = 0, y = 0, width = 0, height = 0;
    Colour fill = 0;  // transparent: not filled
    Colour stroke = 0;  // transparent: no frame
    double lineWidth = 0.5;
};

struct PageLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = kOpaqueBlack;
    double lineWidth = 0.5;
};

// Text in a box of the given width, its first line's top at y. Long text wraps at word
// boundaries within the width, or, when it must stay on one line, is shortened with "…".
struct PageText {
    enum class Align { Left, Centre, Right };
    double x = 0, y = 0, width = 0;
    std::wstring text;
    double points = 10;
    bool bold = false;
    Align align = Align::Left;
    bool oneLine = true;
    Colour colour = kOpaqueBlack;
};

using PageItem = std::variant<PageBox, PageLine, PageText>;

struct Page {
    double width = 842;  // A4 landscape
    double height = 595;
    std::vector<PageItem> items;
};

// Pages in order, with the first page of each of their sections.
struct PageSet {
    std::vector<Page> pages;
    std::vector<std::size_t> sectionStarts;
};

}  // namespace pestrol
