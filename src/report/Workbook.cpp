/*
 * Gives the text a report file is worked on as. LoadWorkbook reads the file and keeps its bytes as
 * original. It then picks the text: the bytes themselves when WorkbookText::Scan takes them, else
 * NormalisedWorkbook's rewrite of them when the scan takes that, else the template from
 * NewWorkbookText with damaged set. A file that was not read also gets the template but keeps
 * damaged false, so Taken() tells the two cases apart only through status.
 */
#include "report/Workbook.h"

#include "report/WorkbookNormaliser.h"
#include "report/WorkbookText.h"

#include <span>
#include <string_view>

namespace pestrol {

namespace {

// The declaration and the namespaces as the XML library's serializer wrote the first
// reports; inside the workbook a run of white space stands before every tag.
constexpr std::string_view kHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)"
                                   R"(<?mso-application progid="Excel.Sheet"?>)"
                                   R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet")"
                                   R"( xmlns:html="http://www.w3.org/TR/REC-html40")"
                                   R"( xmlns:o="urn:schemas-microsoft-com:office:office")"
                                   R"( xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet")"
                                   R"( xmlns:x="urn:schemas-microsoft-com:office:excel">)";
constexpr std::string_view kRun = "\t\t\t\t\t\t\t ";

// Each tag is written after kRun, in this order. The last one closes the root element that kHead
// opens.
constexpr std::string_view kTags[] = {
    R"(<DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">)",
    R"(<Version>11.6360</Version>)",
    R"(</DocumentProperties>)",
    R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">)",
    R"(<WindowHeight>10005</WindowHeight>)",
    R"(<WindowWidth>10005</WindowWidth>)",
    R"(<WindowTopX>120</WindowTopX>)",
    R"(<WindowTopY>135</WindowTopY>)",
    R"(<ProtectStructure>False</ProtectStructure>)",
    R"(<ProtectWindows>False</ProtectWindows>)",
    R"(</ExcelWorkbook>)",
    R"(<Styles>)",
    R"(<Style ss:ID="Default" ss:Name="Normal">)",
    R"(<Alignment ss:Vertical="Bottom"/>)",
    R"(<Borders/>)",
    R"(<Font ss:FontName="Arial Cyr" x:CharSet="204"/>)",
    R"(<Interior/>)",
    R"(<NumberFormat/>)",
    R"(<Protection/>)",
    R"(</Style>)",
    R"(<Style ss:ID="s21">)",
    R"(<NumberFormat ss:Format="Short Date"/>)",
    R"(</Style>)",
    R"(<Style ss:ID="s22">)",
    R"(<NumberFormat ss:Format="Short Time"/>)",
    R"(</Style>)",
    R"(</Styles>)",
    R"(</Workbook>)",
};

}  // namespace

// The first call builds the text once; every later call returns a reference to that same string.
const std::string& NewWorkbookText()
{
    // Never destroyed, as a save from an exit handler may need it after static destructors ran.
    static const std::string& text = *new std::string([] {
        std::string out(kHead);
        for (std::string_view tag : std::span(kTags)) {
            out += kRun;
            out += tag;
        }
        return out;
    }());
    return text;
}

LoadedWorkbook LoadWorkbook(const std::string& path)
{
    // The bytes move into original, and text starts empty until one of the branches below fills
    // it.
    ReportFileContents contents = ReadReportFile(path);
    LoadedWorkbook loaded { contents.status, std::move(contents.bytes), {}, false, contents.error };
    // For any status other than Read, the text is the new report's text and damaged stays false.
    if (loaded.status != ReportFileContents::Status::Read) {
        loaded.text = NewWorkbookText();
        return loaded;
    }
    // A refusal here leaves its reason in error. The normaliser overwrites it only when it fails
    // itself, and a refusal of the normalised text goes to ignored, so error keeps why the file's
    // own bytes were refused.
    if (WorkbookText::Scan(loaded.original, loaded.error)) {
        loaded.text = loaded.original;
        return loaded;
    }
    std::string ignored;
    std::optional<std::string> normalised = NormalisedWorkbook(loaded.original, path, loaded.error);
    if (normalised && WorkbookText::Scan(*normalised, ignored)) {
        loaded.text = std::move(*normalised);
        return loaded;
    }
    loaded.damaged = true;
    loaded.text = NewWorkbookText();
    return loaded;
}

}  // namespace pestrol
