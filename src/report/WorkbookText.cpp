/*
 * Checks a workbook text in one pass and records where its parts stand, so rows can later be
 * spliced in without parsing again. Scan runs the Scanner, which accepts only UTF-8, well-formed
 * markup with one Workbook root, no document type declaration and nesting within kMaxReportDepth.
 * It notes each worksheet's span, its first table and the root's end tag. WithRows turns additions
 * into edits at those offsets and copies the rest unchanged. RowText writes the one row form that
 * WrittenRowAt recognises.
 */
#include "report/WorkbookText.h"

#include "platform/base/Utf8.h"
#include "report/ReportText.h"
#include "report/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pestrol {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void AppendCell(std::string& out, const std::wstring& type, const std::wstring& text)
{
    // The type goes in as an escaped attribute value and the text as escaped content, each passed
    // through ReportText and then UTF-8.
    out += "<Cell><Data ss:Type=\"";
    AppendXmlEscaped(out, ToUtf8(ReportText(type)), true);
    out += "\">";
    AppendXmlEscaped(out, ToUtf8(ReportText(text)), false);
    out += "</Data></Cell>";
}

}  // namespace

// One pass over the text: markup is followed tag by tag with a stack of open elements;
// character data is only searched for its next "<" and checked for its references.
class WorkbookText::Scanner {
public:
    Scanner(std::string_view text, WorkbookText& out)
        : m_text(text)
        , m_out(out)
    {
    }

    bool Run(std::string& error)
    {
        // Encoding is checked before any markup. A leading byte order mark is stepped over rather
        // than scanned as text.
        if (!IsXmlUtf8(m_text))
            return Fail(error, "it is not UTF-8 text");
        if (m_text.starts_with(kBom))
            m_at = kBom.size();
        while (m_at < m_text.size() && m_ok) {
            if (m_text[m_at] == '<')
                Markup();
            else
                Text();
        }
        // A text that ends with elements still open, or without any root, is refused here.
        if (m_ok && !m_rootDone)
            m_why = "it ends before its root element does";
        return m_ok && m_rootDone ? true : Fail(error, m_why);
    }

private:
    bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        m_ok = false;
        return false;
    }

    void Bad(const char* why)
    {
        // Only the first reason is kept, together with the byte offset where it was found.
        if (m_ok)
            m_why = std::string(why) + " at byte " + std::to_string(m_at);
        m_ok = false;
    }

    void Text()
    {
        const void* lt = std::memchr(m_text.data() + m_at, '<', m_text.size() - m_at);
        const std::size_t end = lt ? static_cast<const char*>(lt) - m_text.data() : m_text.size();
        const std::string_view text = m_text.substr(m_at, end - m_at);
        // Outside the root, only white space may stand; inside it, text is checked only for its
        // references.
        if (m_stack.empty()) {
            if (!std::all_of(text.begin(), text.end(), IsXmlSpace))
                return Bad("text outside the root element");
        } else if (!HasOnlyGoodReferences(text)) {
            return Bad("a bad reference");
        }
        m_at = end;
    }

    void Markup()
    {
        const std::string_view rest = m_text.substr(m_at);
        // Order matters: comments and CDATA begin like a declaration and must be tried before the
        // test that refuses one. The XML declaration passes as a processing instruction, and
        // comments and instructions may stand outside the root.
        if (rest.starts_with("<?"))
            return Skip("?>", "an unended processing instruction");
        if (rest.starts_with("<!--"))
            return Skip("-->", "an unended comment");
        if (rest.starts_with("<![CDATA[")) {
            if (m_stack.empty())
                return Bad("character data outside the root element");
            return Skip("]]>", "unended character data");
        }
        if (rest.starts_with("<!"))
            return Bad("a document type declaration");
        if (rest.starts_with("</"))
            return EndTag();
        if (TakeWrittenRow())
            return;
        StartTag();
    }

    // A row as the writer writes it, taken whole when the tags one by one would take it:
    // deep enough to nest, every reference good. Its tags open and close nothing the scan notes.
    bool TakeWrittenRow()
    {
        const auto row = WrittenRowAt(m_text, m_at);
        // The row's Row, Cell and Data would be pushed one by one, the last at stack size plus
        // two, and each needs the stack below the limit. A row too deep for that, or one at the
        // top level, is left to the tag-by-tag path, which refuses it.
        if (!row || m_stack.empty() || m_stack.size() + 2 >= std::size_t(kMaxReportDepth)
            || !HasOnlyGoodReferences(row->label) || !HasOnlyGoodReferences(row->type)
            || !HasOnlyGoodReferences(row->value))
            return false;
        m_at = row->end;
        return true;
    }

    void Skip(std::string_view until, const char* why)
    {
        const auto end = m_text.find(until, m_at + 2);
        if (end == std::string_view::npos)
            return Bad(why);
        m_at = end + until.size();
    }

    std::string_view Name()
    {
        const std::size_t start = std::exchange(m_at, XmlNameEnd(m_text, m_at));
        return m_text.substr(start, m_at - start);
    }

    void SkipSpace() { m_at = XmlSpaceEnd(m_text, m_at); }

    void EndTag()
    {
        const std::size_t open = m_at;
        m_at += 2;
        const std::string_view name = Name();
        SkipSpace();
        // The end tag must name exactly the innermost open element, prefix included, and only
        // white space may follow the name.
        if (m_at >= m_text.size() || m_text[m_at] != '>' || m_stack.empty() || m_stack.back() != name)
            return Bad("an end tag that does not match");
        ++m_at;
        // Closed runs before the pop, so the stack size still counts this element, the same size
        // Opened recorded.
        Closed(name, open);
        m_stack.pop_back();
        if (m_stack.empty())
            m_rootDone = true;
    }

    void Closed(std::string_view name, std::size_t open)
    {
        // When the root closes, its end tag is where new worksheets will go.
        if (m_stack.size() == 1)
            m_out.m_workbookClose = open;
        if (m_sheetDepth == m_stack.size() && name == "Worksheet") {
            // end lies just past the worksheet's end tag and close at its start, so SheetText
            // spans from open to end.
            m_out.m_sheets.back().end = m_at;
            m_out.m_sheets.back().close = open;
            m_sheetDepth = 0;
        }
        if (m_tableDepth == m_stack.size() && name == "Table") {
            m_out.m_sheets.back().tableClose = open;
            m_tableDepth = 0;
        }
    }

    void StartTag()
    {
        const std::size_t open = m_at;
        ++m_at;
        const std::string_view name = Name();
        if (name.empty())
            return Bad("a tag without a name");
        // The root must be named Workbook exactly, without a prefix; any element after a closed
        // root is refused.
        if (m_rootDone || (m_stack.empty() && name != "Workbook"))
            return Bad(m_rootDone ? "a second root element" : "a root element other than Workbook");
        std::optional<std::string> sheetName;
        bool selfClosed = false;
        for (;;) {
            const std::size_t before = m_at;
            SkipSpace();
            if (m_at >= m_text.size())
                return Bad("an unended tag");
            if (m_text[m_at] == '>' || m_text.substr(m_at).starts_with("/>")) {
                selfClosed = m_text[m_at] == '/';
                m_at += selfClosed ? 2 : 1;
                break;
            }
            // Reached when an attribute follows the previous value or the name with no white space
            // between them.
            if (m_at == before)
                return Bad("attributes without space between them");
            const std::string_view attribute = Name();
            SkipSpace();
            if (attribute.empty() || m_at >= m_text.size() || m_text[m_at] != '=')
                return Bad("an attribute without a value");
            ++m_at;
            SkipSpace();
            const char quote = m_at < m_text.size() ? m_text[m_at] : 0;
            const auto close = quote == '"' || quote == '\'' ? m_text.find(quote, m_at + 1) : std::string_view::npos;
            if (close == std::string_view::npos)
                return Bad("an unquoted or unended attribute value");
            const std::string_view raw = m_text.substr(m_at + 1, close - m_at - 1);
            // A raw '<' may not stand in an attribute value. References are only checked here, not
            // expanded.
            if (raw.find('<') != std::string_view::npos || !HasOnlyGoodReferences(raw))
                return Bad("a bad attribute value");
            // Only a Worksheet's ss:Name is kept, unescaped; if it appears twice, the last one
            // wins.
            if (name == "Worksheet" && attribute == "ss:Name")
                sheetName = XmlUnescaped(raw, XmlPlace::Attribute);
            m_at = close + 1;
        }
        // Self-closed elements are never pushed, so they never count against the limit.
        if (!selfClosed && m_stack.size() >= std::size_t(kMaxReportDepth))  // invariant 1
            return Bad("elements nested too deep");
        Opened(name, open, selfClosed, sheetName);
        if (!selfClosed)
            m_stack.push_back(name);
        else if (m_stack.empty())
            m_rootDone = true;
    }

    void Opened(std::string_view name, std::size_t open, bool selfClosed,
        const std::optional<std::string>& sheetName)
    {
        // Opened is called before the push, so an empty stack means this is the root.
        // m_workbookClose starts at the root's own tag and is replaced by its end tag when it
        // closes; for a self-closed root it stays at the root's tag.
        if (m_stack.empty()) {
            m_out.m_workbookStartEnd = m_at;
            m_out.m_workbookSelfClosed = selfClosed;
            m_out.m_workbookClose = open;
        }
        if (name == "Worksheet") {
            if (m_sheetDepth != 0)
                return Bad("a worksheet inside a worksheet");
            if (m_out.m_sheets.size() == kMaxWorksheets)
                return Bad("more worksheets than spreadsheet programs open");
            // A worksheet without ss:Name is recorded with an empty name. For a self-closed one,
            // end stays at the end of its tag.
            m_out.m_sheets.push_back(
                { .name = sheetName.value_or(""), .open = open, .startEnd = m_at, .end = m_at, .selfClosed = selfClosed });
            // The stack size once this element is pushed, which Closed compares against.
            if (!selfClosed)
                m_sheetDepth = m_stack.size() + 1;
        } else if (name == "Table" && m_sheetDepth != 0 && !m_out.m_sheets.back().hasTable) {
            Sheet& sheet = m_out.m_sheets.back();
            sheet.hasTable = true;
            sheet.tableStartEnd = m_at;
            sheet.tableSelfClosed = selfClosed;
            if (!selfClosed)
                m_tableDepth = m_stack.size() + 1;
        }
    }

    std::string_view m_text;
    WorkbookText& m_out;
    std::size_t m_at = 0;
    std::vector<std::string_view> m_stack;
    std::size_t m_sheetDepth = 0;
    std::size_t m_tableDepth = 0;
    bool m_rootDone = false;
    bool m_ok = true;
    std::string m_why = "it is not well-formed";
};

std::optional<WorkbookText> WorkbookText::Scan(std::string_view text, std::string& error)
{
    WorkbookText scanned;
    scanned.m_text = text;
    Scanner scanner(text, scanned);
    if (!scanner.Run(error))
        return std::nullopt;
    return scanned;
}

std::vector<std::string> WorkbookText::SheetNames() const
{
    std::vector<std::string> names;
    for (const Sheet& sheet : m_sheets)
        names.push_back(sheet.name);
    return names;
}

bool WorkbookText::HasSheet(const std::string& name) const
{
    return Find(name) != nullptr;
}

const WorkbookText::Sheet* WorkbookText::Find(const std::string& name) const
{
    // Finds the first worksheet with that name, so with duplicate names the lookups and WithRows
    // all address the first.
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(),
        [&](const Sheet& sheet) { return sheet.name == name; });
    return found == m_sheets.end() ? nullptr : &*found;
}

std::string_view WorkbookText::SheetText(const std::string& name) const
{
    const Sheet* sheet = Find(name);
    return sheet ? m_text.substr(sheet->open, sheet->end - sheet->open) : std::string_view();
}

std::string_view WorkbookText::SheetText(std::size_t index) const
{
    const Sheet& sheet = m_sheets.at(index);
    return m_text.substr(sheet.open, sheet.end - sheet.open);
}

// Invariant 3.
std::string RowText(const std::optional<ReportRow>& row)
{
    // An empty row is written as a self-closed Row, which the reader takes as a row without data.
    if (!row)
        return "<Row/>";
    std::string out = "<Row>";
    // The label is always written as a String; the value carries the row's own type.
    AppendCell(out, L"String", row->label);
    AppendCell(out, row->type, row->value);
    out += "</Row>";
    return out;
}

std::optional<WrittenRow> WrittenRowAt(std::string_view text, std::size_t at)
{
    // The text RowText puts around the label, the type and the value.
    constexpr std::string_view kOpening = "<Row><Cell><Data ss:Type=\"String\">";
    constexpr std::string_view kBetween = "</Data></Cell><Cell><Data ss:Type=\"";
    constexpr std::string_view kTypeEnd = "\">";
    constexpr std::string_view kClosing = "</Data></Cell></Row>";
    // For a row RowText wrote with label A, type Number and value 5, this gives those three parts
    // and an end just past the closing Row tag. Any other spacing, attribute or nested markup
    // gives nullopt, and the tags are read one by one instead.
    if (text.compare(at, kOpening.size(), kOpening) != 0)
        return std::nullopt;
    WrittenRow row;
    // Each text runs to the character that ends it, and the markup after it must follow.
    const auto upTo = [&](std::string_view& part, std::size_t from, char end, std::string_view after) {
        const auto stop = text.find(end, from);
        if (stop == std::string_view::npos || text.compare(stop, after.size(), after) != 0)
            return false;
        part = text.substr(from, stop - from);
        // Each match moves at on, so the next part starts right after the markup that followed
        // this one.
        at = stop + after.size();
        return true;
    };
    // Label and value stop at the first '<', so one holding CDATA or a comment does not match. The
    // type stops at the first quote and must hold no '<'.
    if (!upTo(row.label, at + kOpening.size(), '<', kBetween) || !upTo(row.type, at, '"', kTypeEnd)
        || row.type.find('<') != std::string_view::npos || !upTo(row.value, at, '<', kClosing))
        return std::nullopt;
    row.end = at;
    return row;
}

std::string NewSheetOpening(const std::string& sheetName)
{
    std::string out = "<Worksheet ss:Name=\"";
    AppendXmlEscaped(out, sheetName, true);
    out += "\"><Table><Column ss:AutoFitWidth=\"0\" ss:Width=\"240\"/>"
           "<Column ss:AutoFitWidth=\"0\" ss:Width=\"96\"/>";
    return out;
}

namespace {

// Text to put in at a place of the original, replacing `erase` bytes there.
struct Edit {
    std::size_t at;
    std::size_t erase;
    std::string text;
};

std::string Rows(const std::vector<std::optional<ReportRow>>& rows)
{
    std::string out;
    for (const auto& row : rows)
        out += RowText(row);
    return out;
}

}  // namespace

// Invariants 2 and 4.
std::string WorkbookText::WithRows(const std::vector<SheetAddition>& additions) const
{
    std::vector<Edit> edits;
    std::string newSheets;
    for (const SheetAddition& addition : additions) {
        const std::string rows = Rows(addition.rows);
        const Sheet* sheet = Find(addition.sheetName);
        // An open table gets the rows before its end tag. A self-closed table has the two bytes
        // before tableStartEnd replaced by a closing bracket, the rows and a Table end tag. A
        // worksheet without a table gets a new table before its end tag, and a self-closed
        // worksheet is opened and closed around a new one.
        if (sheet == nullptr)
            newSheets += NewSheetOpening(addition.sheetName) + rows + "</Table></Worksheet>";
        else if (sheet->hasTable && !sheet->tableSelfClosed)
            edits.push_back({ sheet->tableClose, 0, rows });
        else if (sheet->hasTable)
            edits.push_back({ sheet->tableStartEnd - 2, 2, ">" + rows + "</Table>" });
        else if (!sheet->selfClosed)
            edits.push_back({ sheet->close, 0, "<Table>" + rows + "</Table>" });
        else
            edits.push_back({ sheet->startEnd - 2, 2, "><Table>" + rows + "</Table></Worksheet>" });
    }
    // All new worksheets go together, in the order of the additions, before the root's end tag; a
    // self-closed root is opened to hold them.
    if (!newSheets.empty()) {
        if (m_workbookSelfClosed)
            edits.push_back({ m_workbookStartEnd - 2, 2, ">" + newSheets + "</Workbook>" });
        else
            edits.push_back({ m_workbookClose, 0, newSheets });
    }
    // Edits are applied from the front of the text. The stable sort keeps additions that land at
    // one offset in the order given.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::size_t extra = 0;
    for (const Edit& edit : edits)
        extra += edit.text.size();
    std::string out;
    out.reserve(m_text.size() + extra);
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        // The original's bytes outside the edits are copied unchanged, so everything else in the
        // file stays as it was.
        out.append(m_text.substr(copied, edit.at - copied));
        out += edit.text;
        copied = edit.at + edit.erase;
    }
    out.append(m_text.substr(copied));
    return out;
}

}  // namespace pestrol
