/*
 * Turns a text the scan took into report rows and groups those rows into attempts. ForEachSheet
 * scans the text and hands over each worksheet's slice of it. SheetRows walks one slice tag by tag
 * and passes each row of the first table to a RowSink. RowList keeps every row for ReadWorkbook
 * and ReadWorksheetRows, while AttemptGrouper groups rows as they arrive, so ReadWorkbookAttempts
 * never holds a worksheet's rows. Rows in the exact form RowText writes are taken in one step
 * through WrittenRowAt.
 */
#include "report/WorkbookReader.h"

#include "platform/base/Utf8.h"
#include "report/AttemptLabels.h"
#include "report/AttributeLabels.h"
#include "report/WorkbookText.h"
#include "report/XmlText.h"

#include <charconv>
#include <functional>
#include <new>
#include <utility>

namespace pestrol {

namespace {

// No spreadsheet program has more rows or columns; a larger ss:Index is ignored.
constexpr std::size_t kMaxIndex = 1 << 20;

std::string_view LocalName(std::string_view name)
{
    // For example, ss:Table gives Table; a name without a colon is returned whole.
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::size_t IndexValue(std::string_view digits)
{
    // Accepts only a whole decimal number from 1 to kMaxIndex, else gives 0 (no index). For
    // example, 5 gives 5, while 0, an empty string, 5x, a leading space or 2000000 give 0.
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    return whole && value >= 1 && value <= kMaxIndex ? value : 0;
}

// A start tag of a text the scan took: its name, and the attributes the rows need.
struct StartTag {
    std::string_view name;
    // Raw attribute text, still escaped; it stays empty when the tag lacks the attribute.
    std::string_view index;
    std::string_view mergeAcross;
    std::string_view type;
    bool selfClosed = false;
};

// Where a worksheet's rows go, one at a time as they are read.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Called once per row in table order. nullopt stands for an empty row or for a run of rows
    // skipped by ss:Index.
    virtual void Row(std::optional<ReportRow>&& row) = 0;
};

// The rows of one worksheet's element, which the scan found well-formed: a walk from tag to
// tag that keeps the text of the Data elements in the first two columns of each row.
class SheetRows {
public:
    SheetRows(std::string_view text, RowSink& sink)
        : m_text(text)
        , m_sink(sink)
    {
    }

    // Whether the worksheet has a table; its rows went to the sink.
    bool Read()
    {
        // The loop stops at the end of the first table, so anything after it is never walked. Only
        // directly inside a table, between rows, is a row in the writer's form taken in one step.
        while (m_at < m_text.size() && !m_tableDone) {
            if (m_text[m_at] != '<')
                Text();
            else if (Starts("<!--"))
                Skip("-->");
            else if (Starts("<?"))
                Skip("?>");
            else if (Starts("<![CDATA["))
                CharacterData();
            else if (Starts("</"))
                EndTag();
            else if (m_place != Place::Table || !TakeWrittenRow())
                Opened(ReadStartTag());
        }
        return m_hasTable;
    }

private:
    enum class Place { Sheet, Table, Row, Cell, Data };

    bool Starts(std::string_view prefix) const { return m_text.substr(m_at).starts_with(prefix); }

    void Skip(std::string_view until)
    {
        const auto end = m_text.find(until, m_at);
        m_at = end == std::string_view::npos ? m_text.size() : end + until.size();
    }

    void Text()
    {
        const auto end = std::min(m_text.find('<', m_at), m_text.size());
        if (m_place == Place::Data)
            AppendXmlUnescaped(m_data, m_text.substr(m_at, end - m_at), XmlPlace::Content);
        m_at = end;
    }

    void CharacterData()
    {
        // Nine is the length of the CDATA opener; an unended section runs to the end of the text.
        const std::size_t begin = m_at + 9;
        const std::size_t end = std::min(m_text.find("]]>", begin), m_text.size());
        if (m_place == Place::Data)
            AppendXmlUnescaped(m_data, m_text.substr(begin, end - begin), XmlPlace::CharacterData);
        m_at = std::min(end + 3, m_text.size());
    }

    std::string_view Name()
    {
        const std::size_t start = std::exchange(m_at, XmlNameEnd(m_text, m_at));
        return m_text.substr(start, m_at - start);
    }

    void SkipSpace() { m_at = XmlSpaceEnd(m_text, m_at); }

    StartTag ReadStartTag()
    {
        // Steps over the opening bracket. Element names are compared by local name, but attributes
        // by their full name with the ss prefix. The scan already checked the syntax, so each
        // value is simply the next quoted run.
        ++m_at;
        StartTag tag;
        tag.name = LocalName(Name());
        for (SkipSpace(); m_at < m_text.size() && m_text[m_at] != '>' && m_text[m_at] != '/'; SkipSpace()) {
            const std::string_view attribute = Name();
            const auto open = m_text.find_first_of("\"'", m_at);
            const auto close = open == std::string_view::npos ? open : m_text.find(m_text[open], open + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view value = m_text.substr(open + 1, close - open - 1);
            if (attribute == "ss:Index")
                tag.index = value;
            else if (attribute == "ss:MergeAcross")
                tag.mergeAcross = value;
            else if (attribute == "ss:Type")
                tag.type = value;
            m_at = close + 1;
        }
        tag.selfClosed = Starts("/>");
        Skip(">");
        return tag;
    }

    void Opened(const StartTag& tag)
    {
        // Depth counts every open element. A place is left when the depth it was entered at
        // closes, so untracked elements in between change nothing.
        ++m_depth;
        // Only the first table under the worksheet is taken, at whatever depth, and only while no
        // tracked place is open.
        if (m_place == Place::Sheet && tag.name == "Table" && !m_hasTable) {
            m_hasTable = true;
            Enter(Place::Table);
        }
        else if (m_place == Place::Table && tag.name == "Row")
            BeginRow(tag);
        else if (m_place == Place::Row && tag.name == "Cell")
            BeginCell(tag);
        else if (m_place == Place::Cell && tag.name == "Data" && m_column <= 2) {
            m_data.clear();
            if (m_column == 2) {
                m_type.clear();
                AppendXmlUnescaped(m_type, tag.type, XmlPlace::Attribute);
            }
            Enter(Place::Data);
        }
        // A self-closed element is left at once: a self-closed Row becomes an empty row, and a
        // self-closed Table becomes a table with no rows.
        if (tag.selfClosed)
            Closed();
    }

    void EndTag()
    {
        Skip(">");
        Closed();
    }

    void Closed()
    {
        // The innermost place closes only when its own element does. m_place then falls back to
        // the place outside it, or to Sheet.
        if (!m_places.empty() && m_places.back().second == m_depth) {
            Leave(m_places.back().first);
            m_places.pop_back();
            m_place = m_places.empty() ? Place::Sheet : m_places.back().first;
        }
        --m_depth;
    }

    void Enter(Place place)
    {
        m_places.emplace_back(place, m_depth);
        m_place = place;
    }

    void Leave(Place place)
    {
        if (place == Place::Data) {
            // Column 1 feeds the label and column 2 the value. The swap leaves old text in m_data,
            // which is cleared at the next Data.
            std::swap(m_column == 1 ? m_label : m_value, m_data);
            m_hasData = true;
        } else if (place == Place::Row) {
            EndRow();
        } else if (place == Place::Table) {
            m_tableDone = true;
        }
    }

    void EndRow()
    {
        // A row whose first two columns held no Data is handed on as nullopt.
        if (m_hasData)
            EndRow(m_label, m_value, m_type);
        else
            m_sink.Row(std::nullopt);
        ++m_rowNumber;
    }

    void EndRow(std::string_view label, std::string_view value, std::string_view type)
    {
        m_sink.Row(ReportRow { FromUtf8(label), FromUtf8(value), TypeOf(type) });
    }

    // A row as the writer writes it, read without walking its tags: what the walk would read.
    bool TakeWrittenRow()
    {
        // WrittenRowAt matches only RowText's exact form, which has no ss:Index or ss:MergeAcross.
        // Its label, value and type are therefore what the tag walk would have kept.
        const auto row = WrittenRowAt(m_text, m_at);
        if (!row)
            return false;
        EndRow(XmlUnescapedView(row->label, XmlPlace::Content, m_label),
            XmlUnescapedView(row->value, XmlPlace::Content, m_value),
            XmlUnescapedView(row->type, XmlPlace::Attribute, m_type));
        // The row number moves on here because this EndRow overload does not advance it.
        ++m_rowNumber;
        m_at = row->end;
        return true;
    }

    void BeginRow(const StartTag& tag)
    {
        const std::size_t index = IndexValue(tag.index);
        // Rows skipped by ss:Index become a single empty row. For example, with the next row at 3,
        // ss:Index of 7 hands on one nullopt and sets the number to 7; the row read is row 7 and
        // the next is 8. An index at or below the current row is ignored.
        if (index > m_rowNumber) {
            m_sink.Row(std::nullopt);
            m_rowNumber = index;
        }
        m_label.clear();
        m_value.clear();
        m_type.clear();
        m_hasData = false;
        m_nextColumn = 1;
        Enter(Place::Row);
    }

    void BeginCell(const StartTag& tag)
    {
        const std::size_t index = IndexValue(tag.index);
        // ss:Index can only move a cell right: index 1 after column 2 still counts as column 3.
        // For example, column 1 with ss:MergeAcross of 1 spans columns 1 and 2, so the next cell
        // is column 3 and its Data is dropped.
        m_column = std::max(index, m_nextColumn);
        m_nextColumn = m_column + 1 + std::min(IndexValue(tag.mergeAcross), kMaxIndex);
        Enter(Place::Cell);
    }

    // Nearly every value is a String or a Number: those are made without decoding.
    static std::wstring TypeOf(std::string_view type)
    {
        if (type == "String")
            return L"String";
        return type == "Number" ? L"Number" : FromUtf8(type);
    }

    std::string_view m_text;
    RowSink& m_sink;
    std::size_t m_at = 0;
    std::size_t m_depth = 0;
    std::vector<std::pair<Place, std::size_t>> m_places;
    Place m_place = Place::Sheet;
    bool m_hasTable = false;
    bool m_tableDone = false;
    std::size_t m_rowNumber = 1;
    std::size_t m_column = 0;
    std::size_t m_nextColumn = 1;
    std::string m_data;
    std::string m_label;
    std::string m_value;
    std::string m_type;
    bool m_hasData = false;
};

enum class RowKind { Empty, Start, Attribute, Count, Total };

RowKind KindOf(const std::optional<ReportRow>& row)
{
    if (!row)
        return RowKind::Empty;
    // Any label other than these three marks an attribute row.
    if (row->label == kStartLabel)
        return RowKind::Start;
    if (row->label == kCountLabel)
        return RowKind::Count;
    return row->label == kTotalLabel ? RowKind::Total : RowKind::Attribute;
}

// Whether a row of this kind may follow the rows the attempt holds, in the frame's order.
bool Fits(const WorkbookAttempt& attempt, RowKind kind)
{
    // A start row never fits, so each one opens a new attempt. Start, attribute, count and total
    // fit one after another. An attribute after the count, or a second total, does not fit and
    // opens an attempt without a start.
    switch (kind) {
    case RowKind::Attribute:
    case RowKind::Count:
        return !attempt.count && !attempt.total;
    case RowKind::Total:
        return !attempt.total;
    default:
        return false;
    }
}

// Rows into attempts as they come, by the rules of GroupAttempts: each attempt goes on as
// soon as a later row shows it is over, the last one at Finish.
class AttemptGrouper : public RowSink {
public:
    AttemptGrouper(std::function<void(WorkbookAttempt&&)> take, std::size_t mostAttributes)
        : m_take(std::move(take))
        , m_mostAttributes(mostAttributes)
    {
    }

    void Row(std::optional<ReportRow>&& row) override
    {
        const RowKind kind = KindOf(row);
        // An empty row closes the open attempt as ended and belongs to no attempt. Further empty
        // rows close nothing more.
        if (kind == RowKind::Empty) {
            Close(true);
            ++m_rows;
            return;
        }
        if (!m_isOpen || !Fits(m_open, kind)) {
            Close(false);
            m_isOpen = true;
            // firstRow is this row's index among all rows handed over, empty ones included, so it
            // matches WorkbookSheet::rows.
            m_open.firstRow = m_rows;
            m_open.attributes.reserve(kAttributeCount);
        }
        if (kind == RowKind::Start)
            m_open.start = std::move(*row);
        else if (kind == RowKind::Count)
            m_open.count = std::move(*row);
        else if (kind == RowKind::Total)
            m_open.total = std::move(*row);
        else if (m_open.attributes.size() < m_mostAttributes)
            m_open.attributes.push_back(std::move(*row));
        else
            ++m_open.attributesLeftOut;
        ++m_rows;
    }

    // The rows seen.
    std::size_t Finish()
    {
        // The last attempt ends without an empty row, so it is not marked ended.
        Close(false);
        return m_rows;
    }

private:
    void Close(bool ended)
    {
        if (!m_isOpen)
            return;
        m_open.ended = ended;
        m_take(std::exchange(m_open, WorkbookAttempt()));
        m_isOpen = false;
    }

    std::function<void(WorkbookAttempt&&)> m_take;
    std::size_t m_mostAttributes;
    WorkbookAttempt m_open;
    bool m_isOpen = false;
    std::size_t m_rows = 0;
};

class RowList : public RowSink {
public:
    void Row(std::optional<ReportRow>&& row) override { rows.push_back(std::move(row)); }
    std::vector<std::optional<ReportRow>> rows;
};

// Each worksheet's name and element, in document order; false with the reason when the
// text is no workbook or too large to read.
bool ForEachSheet(std::string_view text, std::string& error,
    const std::function<void(std::string_view name, std::string_view worksheet)>& take)
{
    // The try also covers the callback, so running out of memory while a worksheet's rows are read
    // is reported the same way. Calls already made to the callback stand.
    try {
        const auto workbook = WorkbookText::Scan(text, error);
        if (!workbook)
            return false;
        const std::vector<std::string> names = workbook->SheetNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            take(names[i], workbook->SheetText(i));
        return true;
    } catch (const std::bad_alloc&) {
        error = "it is too large to read";
        return false;
    }
}

}  // namespace

std::vector<WorkbookAttempt> GroupAttempts(std::vector<std::optional<ReportRow>> rows)
{
    std::vector<WorkbookAttempt> attempts;
    // With the number of rows as the limit, no attribute row can be left out.
    AttemptGrouper grouper([&](WorkbookAttempt&& attempt) { attempts.push_back(std::move(attempt)); }, rows.size());
    for (auto& row : rows)
        grouper.Row(std::move(row));
    grouper.Finish();
    return attempts;
}

std::optional<std::vector<std::optional<ReportRow>>> ReadWorksheetRows(std::string_view worksheet)
{
    RowList list;
    if (!SheetRows(worksheet, list).Read())
        return std::nullopt;
    return std::move(list.rows);
}

std::optional<std::vector<WorkbookSheet>> ReadWorkbook(std::string_view text, std::string& error)
{
    std::vector<WorkbookSheet> sheets;
    const bool read = ForEachSheet(text, error, [&](std::string_view name, std::string_view worksheet) {
        auto rows = ReadWorksheetRows(worksheet);
        WorkbookSheet sheet;
        sheet.name = FromUtf8(name);
        sheet.hasTable = rows.has_value();
        if (rows)
            sheet.rows = std::move(*rows);
        // GroupAttempts takes its rows by value, so it works on a copy and the sheet keeps its
        // own.
        sheet.attempts = GroupAttempts(sheet.rows);
        sheets.push_back(std::move(sheet));
    });
    if (!read)
        return std::nullopt;
    return sheets;
}

bool ReadWorkbookAttempts(std::string_view text, std::string& error, WorkbookAttempts& out)
{
    return ForEachSheet(text, error, [&](std::string_view name, std::string_view worksheet) {
        out.BeginSheet(FromUtf8(name));
        // Attribute rows are capped per attempt here, whereas ReadWorkbook keeps them all. A file
        // with millions of rows in one attempt therefore costs only a count.
        AttemptGrouper grouper([&](WorkbookAttempt&& attempt) { out.Attempt(std::move(attempt)); }, kMostAttemptAttributes);
        const bool hasTable = SheetRows(worksheet, grouper).Read();
        // Finish hands over the last attempt before EndSheet gets the row count.
        out.EndSheet(grouper.Finish(), hasTable);
    });
}

}  // namespace pestrol
