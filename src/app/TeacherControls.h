#pragma once

// What the teacher clicks in the overview's window: the bar above the pages (the sections,
// the period, the pupil, the order, printing) and the printer dialog. Every control has a
// key, shown beside it; a click gives the window the key's code.

#include "overview/ClassFigures.h"
#include "platform/pages/Page.h"
#include "platform/pages/PageWindow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pestrol {

// The codes of the controls that have no key of their own.
enum TeacherCode : int {
    kCodeClassList = kPageOwnCodes,
    kCodeNeedsHelp,
    kFirstPrinterCode = kPageOwnCodes + 0x100, // plus the printer's place in the dialog's list
};

// The periods the bar offers; Given is that of the command line, none of those.
enum class Period { Given, Today, Week, Month, All };

// The choices in force and what became of the last print job.
struct BarState {
    std::vector<std::wstring> sections; // the tabs, the digits 1 … 9 their keys
    Period period = Period::All;
    std::optional<std::wstring> pupil; // none: the whole class
    PupilOrder order = PupilOrder::ClassList;
    std::wstring status;
};

// The bar, as wide as the window's strip of pages.
Page ControlBar(const BarState& state);

// The printers to choose from, the one chosen, and why the last job did not go.
struct PrinterChoice {
    std::vector<std::wstring> names;
    std::optional<std::size_t> defaultPrinter;
    std::size_t chosen = 0;
    std::wstring problem;
};

// The dialog: the printers, «Печать» and «Отмена»; without printers, only the reason and
// «Закрыть».
Page PrinterDialog(const PrinterChoice& choice);

} // namespace pestrol
