/*
 * Reads a workbook through Xerces-C into a DOM and writes it out again as UTF-8 text.
 * NormalisedWorkbook refuses oversized input before touching the library and makes sure the
 * library is initialised once. Parse then builds the tree with a parser from MakeParser that turns
 * parse errors into exceptions, and NestedTooDeep refuses trees deeper than kMaxReportDepth. The
 * root's tag must be Workbook, and Serialize writes the tree through an LS serializer into a
 * memory buffer. Every failure ends as nullopt with a short reason in error.
 */
#include "report/WorkbookNormaliser.h"

#include "report/XmlText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdint>
#include <memory>

namespace pestrol {

using namespace xercesc;

namespace {

std::string Message(const XMLCh* text)
{
    // Library messages are UTF-16; this gives them as UTF-8 for the error strings.
    const TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

// Keeps the library initialised from the first use to the program's end.
class Library {
public:
    Library() { XMLPlatformUtils::Initialize("en_US"); }
    ~Library() { XMLPlatformUtils::Terminate(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

using Document = std::unique_ptr<DOMDocument, void (*)(DOMDocument*)>;

// Turns every error into an exception, so that a damaged file stops the parse at once.
class ThrowingErrorHandler : public HandlerBase {
public:
    // HandlerBase already throws on fatal errors and ignores warnings, so only recoverable errors
    // need overriding to stop the parse.
    void error(const SAXParseException& e) override { throw e; }
};

// Walks the tree without recursing itself.
bool NestedTooDeep(const DOMNode* root)
{
    // An iterative pre-order walk in which depth is the level of the current node below root.
    // Counting from the document node, the Workbook element is at 1, and a text node inside
    // Workbook, Worksheet, Table, Row, Cell and Data is at 7. The walk stops as soon as any node
    // passes the limit.
    int depth = 0;
    for (const DOMNode* node = root; node != nullptr;) {
        if (const DOMNode* child = node->getFirstChild()) {
            if (++depth > kMaxReportDepth)
                return true;
            node = child;
            continue;
        }
        // With no child, it climbs until it reaches a node with a next sibling or gets back to
        // root, losing one level per step.
        for (; node != root && node->getNextSibling() == nullptr; --depth)
            node = node->getParentNode();
        node = node == root ? nullptr : node->getNextSibling();
    }
    return false;
}

std::unique_ptr<XercesDOMParser> MakeParser(ErrorHandler& errors, SecurityManager& security)
{
    // The handler and security manager are held by pointer. Parse declares them before the parser,
    // so they outlive it.
    auto parser = std::make_unique<XercesDOMParser>();
    parser->setErrorHandler(&errors);
    parser->setLoadExternalDTD(false);
    parser->setDisableDefaultEntityResolution(true);
    parser->setSecurityManager(&security);
    return parser;
}

Document Parse(std::string_view bytes, const std::string& systemId, std::string& error)
{

    ThrowingErrorHandler errors;
    SecurityManager security;
    const auto parser = MakeParser(errors, security);
    // The source reads the bytes in place, so they must stay alive until the parse ends. The
    // system id names the input in the parser's messages.
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
        systemId.c_str());
    try {
        parser->parse(source);
        // Adopting takes the tree from the parser, so it survives the parser's destruction at the
        // end of this function. The deleter releases it.
        Document document(parser->adoptDocument(), [](DOMDocument* d) {
            if (d != nullptr)
                d->release();
        });
        if (document == nullptr || !NestedTooDeep(document.get()))
            return document;
        error = "its elements are nested more than " + std::to_string(kMaxReportDepth) + " deep";
        // The too-deep tree is released when document leaves scope; the caller sees only a null
        // result and the reason.
        return Document(nullptr, [](DOMDocument*) {});
    } catch (const SAXParseException& e) {
        error = "line " + std::to_string(e.getLineNumber()) + ": " + Message(e.getMessage());
    } catch (const XMLException& e) {
        error = Message(e.getMessage());
    } catch (const DOMException& e) {
        error = Message(e.getMessage());
    } catch (const OutOfMemoryException&) {
        error = "out of memory";
    }
    return Document(nullptr, [](DOMDocument*) {});
}

bool Serialize(const DOMDocument& document, std::string& bytes, std::string& error)
{
    // Asks for an implementation with the Load and Save feature, which createLSSerializer and
    // createLSOutput need.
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
        // write reports failure either by returning false or by throwing; both become a reason in
        // error.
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
    bytes.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    return true;
}

}  // namespace

std::optional<std::string> NormalisedWorkbook(std::string_view bytes, const std::string& name, std::string& error)
{
    // The size is checked first, so oversized input never initialises or reaches the library.
    if (bytes.size() > kMaxNormalisedBytes) {
        error = "it is too large for the XML library to read again";
        return std::nullopt;
    }
    // Never terminated: a save from an exit handler runs after the destructors of
    // function-local statics made later than that handler was registered.
    [[maybe_unused]] static const Library& library = *new Library;
    const Document document = Parse(bytes, name, error);
    if (!document)
        return std::nullopt;
    const DOMElement* root = document->getDocumentElement();
    // getTagName gives the qualified name, so a root written with a namespace prefix is refused as
    // well.
    if (root == nullptr || std::u16string_view(root->getTagName()) != u"Workbook") {
        error = "its root element is not Workbook";
        return std::nullopt;
    }
    std::string text;
    if (!Serialize(*document, text, error))
        return std::nullopt;
    return text;
}

}  // namespace pestrol
