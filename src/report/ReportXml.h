#pragma once

#include <xercesc/dom/DOM.hpp>

#include <string>
#include <string_view>

namespace pestrol {

// Far deeper than any report. The XML library writes a tree out by recursing once per
// level, so a file nested a few hundred thousand deep would run off the end of the stack
// when saved: deeper files are refused as damaged.
constexpr int kMaxReportDepth = 256;

// Keeps the XML library initialised while it lives; the library counts initialisations,
// so several reports may hold one each.
class ReportXml {
public:
    ReportXml();
    ~ReportXml();
    ReportXml(const ReportXml&) = delete;
    ReportXml& operator=(const ReportXml&) = delete;
};

std::u16string ToXml(std::wstring_view text);
std::wstring FromXml(const XMLCh* text);

// Parses a document without namespaces, keeping whitespace text, and without reaching for
// external DTDs or entities, expanding entities without limit or taking elements nested
// deeper than any report: a report file is untrusted input. Answers a document the caller
// releases, or null with the reason.
xercesc::DOMDocument* ParseXml(std::string_view bytes, const std::string& systemId,
    std::string& error);

// The whole document through the library's serializer with its default settings, in UTF-8.
bool SerializeXml(const xercesc::DOMDocument& document, std::string& bytes, std::string& error);

}  // namespace pestrol
