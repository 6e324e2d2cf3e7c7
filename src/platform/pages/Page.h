#pragma once

// A page laid out once, as a short list of what to draw: filled or framed rectangles,
// lines and texts, in points (1/72 inch) from the page's top left corner. The same list is
// drawn into a window at the screen's scale, into a PDF and into a print job, so what the
// teacher sees is what the paper shows.

#include "platform/base/Colour.h"

#include <cstddef>
#include <optional>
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

// A place a window's user may click: it gives the window the same code as a key would
// (a letter, a digit, or one of PageKey's), or a code of the page's owner. A marked one is
// the choice in force, and shows as such.
struct PageHotspot {
    double x = 0, y = 0, width = 0, height = 0;
    int code = 0;
    bool marked = false;
};

struct Page {
    double width = 842;  // A4 landscape
    double height = 595;
    std::vector<PageItem> items;
    std::vector<PageHotspot> hotspots;  // only a window heeds them; paper has none
};

// Pages in order, with the first page of each of their sections; in a window, a bar of
// controls above them that does not scroll, and a dialog over both that takes every key
// and click while it is there.
struct PageSet {
    std::vector<Page> pages;
    std::vector<std::size_t> sectionStarts;
    Page bar { 842, 0, {}, {} };
    std::optional<Page> dialog;
};

}  // namespace pestrol
