#pragma once

#include "report/ReportFile.h"

#include <string>

namespace pestrol {

// The report file as a workbook's text (its rules: WorkbookText.h).

// What a new report file starts from: the template as the first reports were written.
const std::string& NewWorkbookText();

// A report file as it stands: its bytes, and a text the scan takes: the file's own bytes
// whenever it can, else the file normalised, else (damaged) a new report's.
struct LoadedWorkbook {
    ReportFileContents::Status status = ReportFileContents::Status::Missing;
    std::string original;
    std::string text;
    bool damaged = false;
    std::string error;

    // Whether the file's own bytes were read and taken: its rows tell what it holds.
    bool Taken() const { return status == ReportFileContents::Status::Read && !damaged; }
};

LoadedWorkbook LoadWorkbook(const std::string& path);

}  // namespace pestrol
