#pragma once

// The XML library itself, for the tests that hold our own text against what it reads and
// writes: the program uses it only behind NormalisedWorkbook.
#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace pestrol::test {

// Keeps the library initialised while it lives.
class XmlLibrary {
public:
    XmlLibrary();
    ~XmlLibrary();
    XmlLibrary(const XmlLibrary&) = delete;
    XmlLibrary& operator=(const XmlLibrary&) = delete;
};

using XmlDocument = std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)>;

// Null when the bytes do not parse.
XmlDocument ParsedByTheLibrary(std::string_view bytes);
// The document as the library's serializer writes it with its default settings, in UTF-8.
std::string SerializedByTheLibrary(const xercesc::DOMDocument& document);

std::u16string ToXml(std::wstring_view text);
std::wstring FromXml(const XMLCh* text);

}  // namespace pestrol::test
