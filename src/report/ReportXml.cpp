/*
 * Wraps Xerces-C for report documents. It converts between wchar_t text and Xerces's UTF-16 XMLCh.
 * It parses bytes into a DOM, refusing external DTDs, default entity resolution and over-deep
 * nesting. It serializes a DOM back to UTF-8 bytes. A ReportXml object must exist around every
 * use, since it initialises and terminates the library. Failures come back as text in `error`, not
 * as exceptions.
 */
#include "report/ReportXml.h"

#include "platform/base/Utf8.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdint>
#include <memory>

namespace pestrol {

using namespace xercesc;

namespace {

std::string Message(const XMLCh* text)
{
    return ToUtf8(FromXml(text));
}

// Turns every error into an exception, so that a damaged file stops the parse at once.
class ThrowingErrorHandler : public HandlerBase {
public:
    // Recoverable errors are thrown like fatal ones, which HandlerBase already throws; warnings
    // stay ignored.
    void error(const SAXParseException& e) override { throw e; }
};

// Walks the tree without recursing itself.
bool NestedTooDeep(const DOMNode* root)
{
    int depth = 0;
    for (const DOMNode* node = root; node != nullptr;) {
        if (const DOMNode* child = node->getFirstChild()) {
            // depth counts levels below the root: it rises on each step down and falls on each
            // step up below. A document → element → text chain reaches 2.
            if (++depth > kMaxReportDepth)
                return true;
            node = child;
            continue;
        }
        // Climbs until a node with a next sibling turns up or the root is reached, which ends the
        // walk.
        for (; node != root && node->getNextSibling() == nullptr; --depth)
            node = node->getParentNode();
        node = node == root ? nullptr : node->getNextSibling();
    }
    return false;
}

std::unique_ptr<XercesDOMParser> MakeParser(ErrorHandler& errors, SecurityManager& security)
{
    auto parser = std::make_unique<XercesDOMParser>();
    parser->setErrorHandler(&errors);
    parser->setLoadExternalDTD(false);
    // The parser keeps pointers to the handler and the security manager, so both must outlive it;
    // the security manager bounds entity expansion.
    parser->setDisableDefaultEntityResolution(true);
    parser->setSecurityManager(&security);
    return parser;
}

}  // namespace

ReportXml::ReportXml()
{
    // Xerces must be initialised before any parser or DOM call, and every document must be
    // released before the destructor terminates it.
    XMLPlatformUtils::Initialize("en_US");
}

ReportXml::~ReportXml()
{
    XMLPlatformUtils::Terminate();
}

std::u16string ToXml(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // For example, U+1F600 is 0xF600 after subtracting 0x10000, which gives high 0xD83D
            // and low 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::wstring FromXml(const XMLCh* text)
{
    std::wstring out;
    for (; text != nullptr && *text != 0; ++text) {
        const char32_t c = *text;
        // Reading one unit ahead stays in bounds: at worst it is the terminator, which fails the
        // low-surrogate test.
        const char32_t next = text[1];
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00)));
            ++text;
        } else {
            // An unpaired surrogate is copied as it is.
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

DOMDocument* ParseXml(std::string_view bytes, const std::string& systemId, std::string& error)
{
    // These are declared before the parser, so they are destroyed after it.
    ThrowingErrorHandler errors;
    SecurityManager security;
    const auto parser = MakeParser(errors, security);
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
        systemId.c_str());
    try {
        parser->parse(source);
        // adoptDocument hands ownership to the caller, so the document outlives the parser; the
        // caller must release it.
        DOMDocument* document = parser->adoptDocument();
        if (document == nullptr || !NestedTooDeep(document))
            return document;
        document->release();
        error = "its elements are nested more than " + std::to_string(kMaxReportDepth) + " deep";
        return nullptr;
    } catch (const SAXParseException& e) {
        error = "line " + std::to_string(e.getLineNumber()) + ": " + Message(e.getMessage());
    } catch (const XMLException& e) {
        error = Message(e.getMessage());
    } catch (const DOMException& e) {
        error = Message(e.getMessage());
    } catch (const OutOfMemoryException&) {
        error = "out of memory";
    }
    return nullptr;
}

bool SerializeXml(const DOMDocument& document, std::string& bytes, std::string& error)
{
    // "LS" asks the registry for an implementation with the Load and Save feature, which provides
    // serializers.
    static const XMLCh kFeatures[] = u"LS";
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kFeatures);
    const std::unique_ptr<DOMLSSerializer, void (*)(DOMLSSerializer*)> serializer(
        implementation->createLSSerializer(), [](DOMLSSerializer* s) { s->release(); });
    const std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(
        implementation->createLSOutput(), [](DOMLSOutput* o) { o->release(); });
    MemBufFormatTarget target;
    output->setByteStream(&target);
    output->setEncoding(u"UTF-8");
    try {
        if (!serializer->write(&document, output.get())) {
            error = "the document could not be written out";
            return false;
        }
    } catch (const XMLException& e) {
        error = Message(e.getMessage());
        return false;
    } catch (const DOMException& e) {
        error = Message(e.getMessage());
        return false;
    } catch (const OutOfMemoryException&) {
        error = "out of memory";
        return false;
    }
    // bytes is changed only on success, so a failed write leaves the caller's buffer as it was.
    bytes.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    return true;
}

}  // namespace pestrol
