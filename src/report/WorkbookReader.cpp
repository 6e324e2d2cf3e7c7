#include "report/WorkbookReader.h"

#include "platform/base/Utf8.h"
#include "report/AttemptLabels.h"
#include "report/WorkbookText.h"
#include "report/XmlText.h"

#include <charconv>
#include <new>
#include <utility>

namespace pestrol {

namespace {

// No spreadsheet program has more rows or columns; a larger ss:Index is ignored.
constexpr std::size_t kMaxIndex = 1 << 20;

std::string_view LocalName(std::string_view name)
{
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::size_t IndexValue(std::string_view digits)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    return whole && value >= 1 && value <= kMaxIndex ? value : 0;
}

// A start tag of a text the scan took: its name, and the attributes the rows need.
struct StartTag {
    std::string_view name;
    std::string_view index;
    std::string_view mergeAcross;
    std::string_view type;
    bool selfClosed = false;
};

// The rows of one worksheet's element, which the scan found well-formed: a walk from tag to
// tag that keeps the text of the Data elements in the first two columns of each row.
class SheetRows {
public:
    explicit SheetRows(std::string_view text)
        : m_text(text)
    {
    }

    std::optional<std::vector<std::optional<ReportRow>>> Read()
    {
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
            else
                Opened(ReadStartTag());
        }
        if (!m_hasTable)
            return std::nullopt;
        return std::move(m_rows);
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
            m_data += XmlUnescaped(m_text.substr(m_at, end - m_at), XmlPlace::Content);
        m_at = end;
    }

    void CharacterData()
    {
        const std::size_t begin = m_at + 9;
        const std::size_t end = std::min(m_text.find("]]>", begin), m_text.size());
        if (m_place == Place::Data)
            m_data += XmlUnescaped(m_text.substr(begin, end - begin), XmlPlace::CharacterData);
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
        ++m_at;
        StartTag tag { .name = LocalName(Name()) };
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
        ++m_depth;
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
            if (m_column == 2)
                m_type = XmlUnescaped(tag.type, XmlPlace::Attribute);
            Enter(Place::Data);
        }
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
            (m_column == 1 ? m_label : m_value) = m_data;
            m_hasData = true;
        } else if (place == Place::Row) {
            m_rows.push_back(m_hasData ? std::optional(ReportRow { FromUtf8(m_label), FromUtf8(m_value), FromUtf8(m_type) })
                                       : std::nullopt);
            ++m_rowNumber;
        } else if (place == Place::Table) {
            m_tableDone = true;
        }
    }

    void BeginRow(const StartTag& tag)
    {
        const std::size_t index = IndexValue(tag.index);
        if (index > m_rowNumber) {
            m_rows.emplace_back();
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
        m_column = std::max(index, m_nextColumn);
        m_nextColumn = m_column + 1 + std::min(IndexValue(tag.mergeAcross), kMaxIndex);
        Enter(Place::Cell);
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_depth = 0;
    std::vector<std::pair<Place, std::size_t>> m_places;
    Place m_place = Place::Sheet;
    bool m_hasTable = false;
    bool m_tableDone = false;
    std::vector<std::optional<ReportRow>> m_rows;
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
    if (row->label == kStartLabel)
        return RowKind::Start;
    if (row->label == kCountLabel)
        return RowKind::Count;
    return row->label == kTotalLabel ? RowKind::Total : RowKind::Attribute;
}

// Whether a row of this kind may follow the rows the attempt holds, in the frame's order.
bool Fits(const WorkbookAttempt& attempt, RowKind kind)
{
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

}  // namespace

std::vector<WorkbookAttempt> GroupAttempts(const std::vector<std::optional<ReportRow>>& rows)
{
    std::vector<WorkbookAttempt> attempts;
    std::optional<WorkbookAttempt> open;
    const auto close = [&](bool ended) {
        if (open) {
            open->ended = ended;
            attempts.push_back(std::move(*open));
            open.reset();
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowKind kind = KindOf(rows[i]);
        if (kind == RowKind::Empty) {
            close(true);
            continue;
        }
        if (!open || !Fits(*open, kind)) {
            close(false);
            open = WorkbookAttempt { .firstRow = i };
        }
        const ReportRow& row = *rows[i];
        if (kind == RowKind::Start)
            open->start = row;
        else if (kind == RowKind::Count)
            open->count = row;
        else if (kind == RowKind::Total)
            open->total = row;
        else
            open->attributes.push_back(row);
    }
    close(false);
    return attempts;
}

std::optional<std::vector<std::optional<ReportRow>>> ReadWorksheetRows(std::string_view worksheet)
{
    return SheetRows(worksheet).Read();
}

std::optional<std::vector<WorkbookSheet>> ReadWorkbook(std::string_view text, std::string& error)
{
    try {
        const auto workbook = WorkbookText::Scan(text, error);
        if (!workbook)
            return std::nullopt;
        std::vector<WorkbookSheet> sheets;
        const std::vector<std::string> names = workbook->SheetNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto rows = ReadWorksheetRows(workbook->SheetText(i));
            WorkbookSheet sheet { .name = FromUtf8(names[i]), .rows = rows.value_or(std::vector<std::optional<ReportRow>>()) };
            sheet.attempts = GroupAttempts(sheet.rows);
            sheet.hasTable = rows.has_value();
            sheets.push_back(std::move(sheet));
        }
        return sheets;
    } catch (const std::bad_alloc&) {
        error = "it is too large to read";
        return std::nullopt;
    }
}

}  // namespace pestrol
