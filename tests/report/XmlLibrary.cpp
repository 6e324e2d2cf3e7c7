/*
 * Wraps Xerces-C for the tests: a scope object keeps the library initialised, bytes are parsed
 * into a DOM, a DOM is serialized to UTF-8, and wide strings are converted to and from the
 * library's UTF-16 XMLCh. Callers create an XmlLibrary first and do all parsing, editing and
 * serializing while it lives.
 */
#include "report/XmlLibrary.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdint>

namespace pestrol::test {

using namespace xercesc;

XmlLibrary::XmlLibrary()
{
    // Xerces must be initialised before any parser or DOM call. Each construction is paired with
    // the Terminate in the destructor.
    XMLPlatformUtils::Initialize();
}

XmlLibrary::~XmlLibrary()
{
    XMLPlatformUtils::Terminate();
}

XmlDocument ParsedByTheLibrary(std::string_view bytes)
{
    XercesDOMParser parser;
    // Only the bytes themselves are parsed; no external DTD is fetched.
    parser.setLoadExternalDTD(false);
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "test");
    parser.parse(source);
    // Any parse error gives a null document. adoptDocument takes ownership away from the parser,
    // so the document outlives the parser when it is destroyed at the end of this function.
    DOMDocument* document = parser.getErrorCount() == 0 ? parser.adoptDocument() : nullptr;
    // The deleter releases the adopted document and skips null, so a failed parse can still be
    // held and destroyed.
    return XmlDocument(document, [](DOMDocument* d) {
        if (d != nullptr)
            d->release();
    });
}

std::string SerializedByTheLibrary(const DOMDocument& document)
{
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    DOMLSOutput* output = implementation->createLSOutput();
    MemBufFormatTarget target;
    output->setByteStream(&target);
    output->setEncoding(u"UTF-8");
    // The serializer writes into the memory target. Its raw buffer is copied into the returned
    // string before the target is destroyed at the end of the function.
    serializer->write(&document, output);
    output->release();
    serializer->release();
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

std::u16string ToXml(std::wstring_view text)
{
    std::u16string out;
    // Each wchar_t is taken as a code point. Where wchar_t is 16 bits, every value is below
    // 0x10000 and surrogate pairs pass through unchanged.
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Code points above 0xFFFF are split into a surrogate pair. For example, U+1F600 gives
            // 0xF600 after subtracting 0x10000; its high ten bits 0x3D make 0xD83D and its low ten
            // bits 0x200 make 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::wstring FromXml(const XMLCh* text)
{
    std::wstring out;
    // A null pointer or an immediate zero gives an empty string.
    for (; text != nullptr && *text != 0; ++text) {
        const char32_t c = *text;
        const char32_t next = text[1];
        // A high surrogate directly followed by a low one becomes a single code point, and the
        // loop steps over the second unit. For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. Unpaired surrogates are copied as they are.
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00)));
            ++text;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

}  // namespace pestrol::test
