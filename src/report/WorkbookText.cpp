#include "report/WorkbookText.h"

#include "platform/base/Utf8.h"
#include "report/ReportText.h"
#include "report/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pestrol {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void AppendCell(std::string& out, const std::wstring& type, const std::wstring& text)
{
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
        : t_(text)
        , out_(out)
    {
    }

    bool Run(std::string& error)
    {
        if (!IsXmlUtf8(t_))
            return Fail(error, "it is not UTF-8 text");
        if (t_.starts_with(kBom))
            i_ = kBom.size();
        while (i_ < t_.size() && ok_) {
            if (t_[i_] == '<')
                Markup();
            else
                Text();
        }
        if (ok_ && !rootDone_)
            why_ = "it ends before its root element does";
        return ok_ && rootDone_ ? true : Fail(error, why_);
    }

private:
    bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        ok_ = false;
        return false;
    }

    void Bad(const char* why)
    {
        if (ok_)
            why_ = std::string(why) + " at byte " + std::to_string(i_);
        ok_ = false;
    }

    void Text()
    {
        const void* lt = std::memchr(t_.data() + i_, '<', t_.size() - i_);
        const std::size_t end = lt ? static_cast<const char*>(lt) - t_.data() : t_.size();
        const std::string_view text = t_.substr(i_, end - i_);
        if (stack_.empty()) {
            if (!std::all_of(text.begin(), text.end(), IsXmlSpace))
                return Bad("text outside the root element");
        } else if (!HasOnlyGoodReferences(text)) {
            return Bad("a bad reference");
        }
        i_ = end;
    }

    void Markup()
    {
        const std::string_view rest = t_.substr(i_);
        if (rest.starts_with("<?"))
            return Skip("?>", "an unended processing instruction");
        if (rest.starts_with("<!--"))
            return Skip("-->", "an unended comment");
        if (rest.starts_with("<![CDATA[")) {
            if (stack_.empty())
                return Bad("character data outside the root element");
            return Skip("]]>", "unended character data");
        }
        if (rest.starts_with("<!"))
            return Bad("a document type declaration");
        if (rest.starts_with("</"))
            return EndTag();
        StartTag();
    }

    void Skip(std::string_view until, const char* why)
    {
        const auto end = t_.find(until, i_ + 2);
        if (end == std::string_view::npos)
            return Bad(why);
        i_ = end + until.size();
    }

    std::string_view Name()
    {
        const std::size_t start = i_;
        while (i_ < t_.size() && !IsXmlSpace(t_[i_]) && t_[i_] != '>' && t_[i_] != '/' && t_[i_] != '='
            && t_[i_] != '<')
            ++i_;
        return t_.substr(start, i_ - start);
    }

    void SkipSpace()
    {
        while (i_ < t_.size() && IsXmlSpace(t_[i_]))
            ++i_;
    }

    void EndTag()
    {
        const std::size_t open = i_;
        i_ += 2;
        const std::string_view name = Name();
        SkipSpace();
        if (i_ >= t_.size() || t_[i_] != '>' || stack_.empty() || stack_.back() != name)
            return Bad("an end tag that does not match");
        ++i_;
        Closed(name, open);
        stack_.pop_back();
        if (stack_.empty())
            rootDone_ = true;
    }

    void Closed(std::string_view name, std::size_t open)
    {
        if (stack_.size() == 1)
            out_.workbookClose_ = open;
        if (sheetDepth_ == stack_.size() && name == "Worksheet") {
            out_.sheets_.back().end = i_;
            out_.sheets_.back().close = open;
            sheetDepth_ = 0;
        }
        if (tableDepth_ == stack_.size() && name == "Table") {
            out_.sheets_.back().tableClose = open;
            tableDepth_ = 0;
        }
    }

    void StartTag()
    {
        const std::size_t open = i_;
        ++i_;
        const std::string_view name = Name();
        if (name.empty())
            return Bad("a tag without a name");
        if (rootDone_ || (stack_.empty() && name != "Workbook"))
            return Bad(rootDone_ ? "a second root element" : "a root element other than Workbook");
        std::optional<std::string> sheetName;
        bool selfClosed = false;
        for (;;) {
            const std::size_t before = i_;
            SkipSpace();
            if (i_ >= t_.size())
                return Bad("an unended tag");
            if (t_[i_] == '>' || t_.substr(i_).starts_with("/>")) {
                selfClosed = t_[i_] == '/';
                i_ += selfClosed ? 2 : 1;
                break;
            }
            if (i_ == before)
                return Bad("attributes without space between them");
            const std::string_view attribute = Name();
            SkipSpace();
            if (attribute.empty() || i_ >= t_.size() || t_[i_] != '=')
                return Bad("an attribute without a value");
            ++i_;
            SkipSpace();
            const char quote = i_ < t_.size() ? t_[i_] : 0;
            const auto close = quote == '"' || quote == '\'' ? t_.find(quote, i_ + 1) : std::string_view::npos;
            if (close == std::string_view::npos)
                return Bad("an unquoted or unended attribute value");
            const std::string_view raw = t_.substr(i_ + 1, close - i_ - 1);
            if (raw.find('<') != std::string_view::npos || !HasOnlyGoodReferences(raw))
                return Bad("a bad attribute value");
            if (name == "Worksheet" && attribute == "ss:Name")
                sheetName = XmlUnescaped(raw, XmlPlace::Attribute);
            i_ = close + 1;
        }
        if (!selfClosed && stack_.size() >= std::size_t(kMaxReportDepth))
            return Bad("elements nested too deep");
        Opened(name, open, selfClosed, sheetName);
        if (!selfClosed)
            stack_.push_back(name);
        else if (stack_.empty())
            rootDone_ = true;
    }

    void Opened(std::string_view name, std::size_t open, bool selfClosed,
        const std::optional<std::string>& sheetName)
    {
        if (stack_.empty()) {
            out_.workbookStartEnd_ = i_;
            out_.workbookSelfClosed_ = selfClosed;
            out_.workbookClose_ = open;
        }
        if (name == "Worksheet") {
            if (sheetDepth_ != 0)
                return Bad("a worksheet inside a worksheet");
            out_.sheets_.push_back(
                { .name = sheetName.value_or(""), .open = open, .startEnd = i_, .end = i_, .selfClosed = selfClosed });
            if (!selfClosed)
                sheetDepth_ = stack_.size() + 1;
        } else if (name == "Table" && sheetDepth_ != 0 && !out_.sheets_.back().hasTable) {
            Sheet& sheet = out_.sheets_.back();
            sheet.hasTable = true;
            sheet.tableStartEnd = i_;
            sheet.tableSelfClosed = selfClosed;
            if (!selfClosed)
                tableDepth_ = stack_.size() + 1;
        }
    }

    std::string_view t_;
    WorkbookText& out_;
    std::size_t i_ = 0;
    std::vector<std::string_view> stack_;
    std::size_t sheetDepth_ = 0;
    std::size_t tableDepth_ = 0;
    bool rootDone_ = false;
    bool ok_ = true;
    std::string why_ = "it is not well-formed";
};

std::optional<WorkbookText> WorkbookText::Scan(std::string_view text, std::string& error)
{
    WorkbookText scanned;
    scanned.text_ = text;
    Scanner scanner(text, scanned);
    if (!scanner.Run(error))
        return std::nullopt;
    return scanned;
}

std::vector<std::string> WorkbookText::SheetNames() const
{
    std::vector<std::string> names;
    for (const Sheet& sheet : sheets_)
        names.push_back(sheet.name);
    return names;
}

bool WorkbookText::HasSheet(const std::string& name) const
{
    return Find(name) != nullptr;
}

const WorkbookText::Sheet* WorkbookText::Find(const std::string& name) const
{
    const auto found = std::find_if(sheets_.begin(), sheets_.end(),
        [&](const Sheet& sheet) { return sheet.name == name; });
    return found == sheets_.end() ? nullptr : &*found;
}

std::string_view WorkbookText::SheetText(const std::string& name) const
{
    const Sheet* sheet = Find(name);
    return sheet ? text_.substr(sheet->open, sheet->end - sheet->open) : std::string_view();
}

std::string_view WorkbookText::SheetText(std::size_t index) const
{
    const Sheet& sheet = sheets_.at(index);
    return text_.substr(sheet.open, sheet.end - sheet.open);
}

std::string RowText(const std::optional<ReportRow>& row)
{
    if (!row)
        return "<Row/>";
    std::string out = "<Row>";
    AppendCell(out, L"String", row->label);
    AppendCell(out, row->type, row->value);
    out += "</Row>";
    return out;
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

std::string WorkbookText::WithRows(const std::vector<SheetAddition>& additions) const
{
    std::vector<Edit> edits;
    std::string newSheets;
    for (const SheetAddition& addition : additions) {
        const std::string rows = Rows(addition.rows);
        const Sheet* sheet = Find(addition.sheetName);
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
    if (!newSheets.empty()) {
        if (workbookSelfClosed_)
            edits.push_back({ workbookStartEnd_ - 2, 2, ">" + newSheets + "</Workbook>" });
        else
            edits.push_back({ workbookClose_, 0, newSheets });
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::size_t extra = 0;
    for (const Edit& edit : edits)
        extra += edit.text.size();
    std::string out;
    out.reserve(text_.size() + extra);
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        out.append(text_.substr(copied, edit.at - copied));
        out += edit.text;
        copied = edit.at + edit.erase;
    }
    out.append(text_.substr(copied));
    return out;
}

}  // namespace pestrol
