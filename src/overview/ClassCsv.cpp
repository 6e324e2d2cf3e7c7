/*
 * Turns attempts into the two CSV texts the header describes. Line builds each line from fields
 * that are already formatted. Texts go through CsvText, while numbers and start times stay
 * unquoted so that a spreadsheet reads them as values. Both tables start with the byte order mark
 * and a header row.
 */
#include "overview/ClassCsv.h"

#include "platform/base/Utf8.h"

#include <cstdio>

namespace pestrol {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

std::string Number(const std::optional<std::int64_t>& value)
{
    // An absent value becomes an empty field, not 0, so the spreadsheet leaves the cell blank.
    return value ? std::to_string(*value) : std::string();
}

// ISO order, which Calc and Excel both take for a date and time in any locale.
std::string StartText(const std::optional<StartTime>& start)
{
    if (!start)
        return {};
    // Year, month, day, hour and minute as written take 16 characters; snprintf cuts a wider
    // result at the buffer's size rather than overrunning it.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", start->date.year,
        start->date.month, start->date.day, start->hour, start->minute);
    return text;
}

std::string Line(std::initializer_list<std::string> fields)
{
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty())
            line += ';';
        line += field;
    }
    return line + std::string(kLineEnd);
}

}  // namespace

std::string CsvText(const std::wstring& text)
{
    std::string quoted = "\"";
    if (!text.empty() && std::wstring_view(L"=+-@\t\r").find(text.front()) != std::wstring_view::npos)
        quoted += '\'';
    // Quotes are doubled in the UTF-8 bytes: a quote byte never occurs inside a multi-byte
    // sequence, so no Cyrillic character is split.
    for (char c : ToUtf8(text)) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string AttemptsCsv(const std::vector<ClassAttempt>& attempts)
{
    std::string csv(kByteOrderMark);
    csv += Line({ CsvText(L"Ученик"), CsvText(L"Начало"), CsvText(L"Решено"),
        CsvText(L"Общее время, с"), CsvText(L"Вызовы инструкции") });
    for (const ClassAttempt& attempt : attempts)
        csv += Line({ CsvText(attempt.pupil), StartText(attempt.start),
            CsvText(attempt.solved ? L"да" : L"нет"), Number(attempt.totalSeconds),
            Number(attempt.instructionCalls) });
    return csv;
}

std::string AttributeTimesCsv(const std::vector<ClassAttempt>& attempts)
{
    std::string csv(kByteOrderMark);
    csv += Line({ CsvText(L"Ученик"), CsvText(L"Начало"), CsvText(L"Свойство"), CsvText(L"мс") });
    for (const ClassAttempt& attempt : attempts) {
        if (!attempt.solved)
            continue;
        for (int i = 0; i < kAttributeCount; ++i) {
            auto ms = attempt.attributeMs[i];
            // An ignored attribute is written as an empty cell, like an unusable row, so the
            // milliseconds column holds only real times.
            if (ms == kNotCompared)
                ms.reset();
            csv += Line({ CsvText(attempt.pupil), StartText(attempt.start),
                CsvText(std::wstring(kAttributeLabels[i])), Number(ms) });
        }
    }
    return csv;
}

}  // namespace pestrol
