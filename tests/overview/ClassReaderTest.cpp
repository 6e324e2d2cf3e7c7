/*
 * Checks that ClassReader turns XML Spreadsheet 2003 reports and their pending run logs into class
 * attempts and data problems. Helpers build a workbook row by row: a start row, one row per
 * attribute, a calls row, a total row and an empty row that closes the attempt. ReadOne reads one
 * path as of kToday. The tests cover hand-edited and damaged files and files refused before
 * reading. They check that pending RunLog rows count once whether or not a SpreadsheetReport save
 * has merged them, which rows problems name, the cap on problems, and reading while several
 * programs save.
 */
#include "overview/ClassReader.h"
#include "overview/ReportSnapshot.h"

#include "report/AttemptLabels.h"
#include "report/RunLog.h"
#include "report/ReportTestSupport.h"
#include "report/SpreadsheetReport.h"
#include "report/XmlText.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pestrol {
namespace {

using test::TempFolder;

// The reading date. Starts after it are judged impossible, and the default start row falls on it,
// so the hand-edited test expects a start of kToday at 9:05.
constexpr CivilDate kToday { 2026, 12, 13 };

std::string Cell(const std::string& type, const std::string& text)
{
    // The text is inserted as is, not escaped, which lets the entity case put a reference such as
    // &x; into a cell.
    return "<Cell><Data ss:Type=\"" + type + "\">" + text + "</Data></Cell>";
}

std::string Row(const std::string& label, const std::string& value, const std::string& type = "Number")
{
    // The label cell is always a String. The value is a Number unless a type is given, which lets
    // cases store a number as text.
    return "<Row>" + Cell("String", label) + Cell(type, value) + "</Row>";
}

std::string StartRow(const std::string& when = "13-December-2026 09:05")
{
    // The row that opens an attempt; its default date is kToday.
    return Row("Время начала работы с упражнением", when, "String");
}

// Seventeen attribute rows, the given one with its own value, the others 1000.
std::string Block(int changed = -1, const std::string& value = "")
{
    // changed defaults to -1, which no index matches, so a plain Block() gives every attribute
    // 1000.
    std::string rows;
    for (int i = 0; i < kAttributeCount; ++i)
        rows += Row(ToUtf8(kAttributeLabels[i]), i == changed ? value : "1000");
    return rows;
}

std::string Ending(const std::string& calls = "2", const std::string& total = "65")
{
    // The two closing rows, then the empty row that ends the attempt; without it the reader
    // reports the attempt as cut short.
    return Row("Количество дополнительных вызовов инструкций", calls)
        + Row("Общее время работы с упражнением. с.", total) + "<Row/>";
}

std::string Workbook(const std::string& rows, const std::string& name = "Иванов")
{
    // One worksheet whose name becomes the pupil's name, as the hand-edited test checks with the
    // default.
    return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\""
        + name + "\"><Table>" + rows + "</Table></Worksheet></Workbook>";
}

// A workbook of one attempt and then tiny worksheets, as many in all as spreadsheet programs
// open and `more` besides.
std::string ManyWorksheets(const std::string& whole, std::size_t more)
{
    std::string workbook = Workbook(whole);
    std::string sheets;
    // Counting from 1 adds kMaxWorksheets + more − 1 sheets, so with the attempt's sheet the
    // workbook holds kMaxWorksheets + more; for example, more = 1 is one sheet over the limit.
    for (std::size_t i = 1; i < kMaxWorksheets + more; ++i)
        sheets += "<Worksheet ss:Name=\"" + std::to_string(i) + "\"><Table/></Worksheet>";
    // rfind finds the closing tag, so the extra sheets land after the attempt's worksheet, still
    // inside the workbook.
    return workbook.insert(workbook.rfind("</Workbook>"), sheets);
}

// One file's bytes and what reading it must give: the number of attempts and text found in its
// single problem.
struct FileCase {
    const char* what;
    std::string bytes;
    std::size_t attempts;
    const wchar_t* problem;  // part of the only problem, or nullptr for none
};

ClassData ReadOne(const std::string& path)
{
    // A new reader for each call, refreshed once, so each case sees only its own file.
    ClassReader reader({ path });
    reader.Refresh(kToday);
    return reader.Data();
}

TEST(ClassReader, DamagedAndHandEditedFiles)
{
    // One well-formed attempt, reused by the cases that change only what surrounds it.
    const std::string whole = StartRow() + Block() + Ending();
    // Damage inside rows still keeps the attempt (1); files that are not a 2003 XML workbook keep
    // none. The missing-row case drops the first attribute row by cutting the length of a row
    // built the same way, and the not-well-formed case keeps only the first 300 bytes.
    const FileCase cases[] = {
        { "as written", Workbook(whole), 1, nullptr },
        { "numbers as text, a decimal comma, spaces",
            Workbook(StartRow() + Block(3, "2000,0") + Row("Количество дополнительных вызовов инструкций", " 2 ", "String")
                + Row("Общее время работы с упражнением. с.", "1 065") + "<Row/>"),
            1, nullptr },
        { "cells placed with ss:Index",
            Workbook(StartRow() + Block() + "<Row><Cell ss:Index=\"1\"><Data ss:Type=\"String\">"
                "Количество дополнительных вызовов инструкций</Data></Cell><Cell ss:Index=\"2\">"
                "<Data ss:Type=\"Number\">2</Data></Cell></Row>"
                + Row("Общее время работы с упражнением. с.", "65") + "<Row/>"),
            1, nullptr },
        { "a row missing", Workbook(StartRow() + Block().substr(Row("Пол", "1000").size()) + Ending()), 1,
            L"не хватает строк свойств: 1" },
        { "a row added", Workbook(StartRow() + Block() + Row("Примечание", "молодец", "String") + Ending()), 1,
            L"лишняя строка «Примечание»" },
        { "a negative time", Workbook(StartRow() + Block(4, "-5") + Ending()), 1, L"невозможное время" },
        { "text for a time", Workbook(StartRow() + Block(4, "быстро") + Ending()), 1, L"не число" },
        { "a start in the future", Workbook(StartRow("01-January-2999 10:00") + Block() + Ending()), 1,
            L"невозможно (часы компьютера?)" },
        { "an unreadable start", Workbook(StartRow("вчера") + Block() + Ending()), 1, L"не читается" },
        { "cut short", Workbook(StartRow() + Block()), 1, L"попытка прервана" },
        { "an absurd total", Workbook(StartRow() + Block() + Ending("0", "999999")), 1, L"невозможное значение" },
        { "saved as binary Excel", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0'), 0,
            L"двоичном формате Excel 97–2003" },
        { "saved as .ods", "PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.spreadsheet", 0, L".xlsx или .ods" },
        { "a document type with an external entity",
            "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                + Workbook(Row("&x;", "1")).substr(21),
            0, L"не таблица XML 2003" },
        { "not well-formed", Workbook(whole).substr(0, 300), 0, L"не таблица XML 2003" },
        { "as many worksheets as spreadsheet programs open", ManyWorksheets(whole, 0), 1, nullptr },
        { "more worksheets than that", ManyWorksheets(whole, 1), 0, L"more worksheets than spreadsheet programs open" },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Each case writes the same file name into a fresh folder, so nothing is left over from a
        // previous case.
        test::WriteBytes(folder / "report.xls", c.bytes);
        const ClassData data = ReadOne(folder / "report.xls");
        EXPECT_EQ(data.attempts.size(), c.attempts);
        if (c.problem == nullptr) {
            // The guard keeps the failure message valid when the list is empty.
            EXPECT_TRUE(data.problems.empty()) << ToUtf8(data.problems.empty() ? L"" : data.problems[0].what);
        } else {
            ASSERT_EQ(data.problems.size(), 1u);
            // Matched as a substring, so the test holds whatever place or value the message adds
            // around it.
            EXPECT_NE(data.problems[0].what.find(c.problem), std::wstring::npos) << ToUtf8(data.problems[0].what);
        }
    }
}

TEST(ClassReader, HandEditedNumbersAreReadAsNumbers)
{
    TempFolder folder;
    test::WriteBytes(folder / "report.xls",
        Workbook(StartRow() + Block(3, "2000,4") + Row("Количество дополнительных вызовов инструкций", " 2 ", "String")
            + Row("Общее время работы с упражнением. с.", "1 065") + "<Row/>"));
    const ClassData data = ReadOne(folder / "report.xls");
    ASSERT_EQ(data.attempts.size(), 1u);
    const ClassAttempt& attempt = data.attempts[0];
    EXPECT_EQ(attempt.pupil, L"Иванов");
    // 2000,4 is read with its decimal comma and kept as whole milliseconds: 2000.
    EXPECT_EQ(attempt.attributeMs[3], 2000);
    EXPECT_EQ(attempt.attributeMs[0], 1000);
    EXPECT_EQ(attempt.instructionCalls, 2);
    // The space in 1 065 is taken as digit grouping: 1065 seconds.
    EXPECT_EQ(attempt.totalSeconds, 1065);
    // An attempt in the file that reached its empty row counts as solved and finished, and not as
    // live.
    EXPECT_TRUE(attempt.solved && attempt.finished && !attempt.live);
    EXPECT_EQ(attempt.start, (StartTime { kToday, 9, 5 }));
}

TEST(ClassReader, FilesThatCannotBeReadSafelyAreRefusedAtOnce)
{
    TempFolder folder;
    // A named pipe with the report's extension. Opening a FIFO for reading waits for a writer, and
    // the single problem expected below shows that the reader refuses it instead.
    ASSERT_EQ(::mkfifo((folder / "fifo.xls").c_str(), 0600), 0);
    test::WriteBytes(folder / "huge.xls", "");
    // 200 << 20 is 209 715 200 bytes; truncate grows the empty file to that size without writing
    // anything.
    ASSERT_EQ(::truncate((folder / "huge.xls").c_str(), 200 << 20), 0);
    for (const char* name : { "fifo.xls", "huge.xls" }) {
        const ClassData data = ReadOne(folder / name);
        EXPECT_TRUE(data.attempts.empty());
        ASSERT_EQ(data.problems.size(), 1u) << name;
        EXPECT_NE(data.problems[0].what.find(L"не читается"), std::wstring::npos);
    }
    // An absent file gives no problem, unlike the two above.
    EXPECT_TRUE(ReadOne(folder / "missing.xls").problems.empty());
}

std::vector<PendingRecord> Records(const std::wstring& pupil, std::uint64_t first,
    const std::vector<std::optional<ReportRow>>& rows)
{
    std::vector<PendingRecord> records;
    // Each record takes the next sequence number from first; a nullopt row stands for the empty
    // row that ends an attempt.
    for (const auto& row : rows)
        records.push_back({ first++, pupil, row });
    return records;
}

std::vector<std::optional<ReportRow>> AttemptRows(bool finished)
{
    // Always 18 rows: the start plus 17 attributes. finished adds count, total and the closing
    // empty row, 21 in all, so a following attempt starts at 22 and a continuation of an
    // unfinished one at 19.
    std::vector<std::optional<ReportRow>> rows { ReportRow { kStartLabel, L"13-December-2026 10:00", L"String" } };
    for (auto label : kAttributeLabels)
        rows.push_back(ReportRow { std::wstring(label), L"700", L"Number" });
    if (finished) {
        rows.push_back(ReportRow { kCountLabel, L"0", L"Number" });
        rows.push_back(ReportRow { kTotalLabel, L"30", L"Number" });
        rows.push_back(std::nullopt);
    }
    return rows;
}

// A pending file damaged in its middle: its whole frames count, and the damage is said.
TEST(ClassReader, ADamagedPendingFileIsReadAsFarAsItIsWhole)
{
    TempFolder folder;
    const std::string path = folder / "report.xls";
    {
        std::string error;
        // A fixed run id, so the pending file's path below can be written out.
        RunLog run(path, "00000000000000001-host-1-00000000");
        ASSERT_TRUE(run.Append(Records(L"Петров", 1, AttemptRows(true)), error)) << error;
        // Sequence 22 follows the first attempt's 21 rows.
        ASSERT_TRUE(run.Append(Records(L"Петров", 22, AttemptRows(true)), error)) << error;
    }
    const std::string file = folder / ".report.xls.pending/00000000000000001-host-1-00000000.rows";
    std::string bytes = test::ReadBytes(file);
    // One bit flipped at offset 30. The expected counts show one attempt still read and one
    // problem naming the damage.
    bytes[30] ^= 0x20;
    test::WriteBytes(file, bytes);
    const ClassData data = ReadOne(path);
    EXPECT_EQ(data.attempts.size(), 1u);
    ASSERT_EQ(data.problems.size(), 1u);
    EXPECT_NE(data.problems[0].what.find(L"повреждён"), std::wstring::npos);
}

// Runs of other pupils' programs: one still working, one that crashed after a whole attempt.
TEST(ClassReader, PendingRowsCountOnceWhetherMergedOrNot)
{
    TempFolder folder;
    const std::string path = folder / "report.xls";
    std::string error;
    // Stays open to the end of the test, so its run is still going and its unfinished attempt
    // shows as live.
    RunLog live(path, NewRunId());
    ASSERT_TRUE(live.Append(Records(L"Петров", 1, AttemptRows(false)), error)) << error;
    {
        // Leaves its scope after a finished attempt, like a program that has stopped.
        RunLog crashed(path, NewRunId());
        ASSERT_TRUE(crashed.Append(Records(L"Сидоров", 1, AttemptRows(true)), error)) << error;
    }
    ClassReader reader({ path });
    // Refresh tells whether anything new was read; the refresh just after the check, with nothing
    // changed, returns false.
    ASSERT_TRUE(reader.Refresh(kToday));
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const ClassData& data = reader.Data();
        ASSERT_EQ(data.attempts.size(), 2u);
        // Found by pupil, so the check does not depend on the order in which the runs are read.
        const ClassAttempt& petrov = data.attempts[0].pupil == L"Петров" ? data.attempts[0] : data.attempts[1];
        const ClassAttempt& sidorov = data.attempts[0].pupil == L"Петров" ? data.attempts[1] : data.attempts[0];
        EXPECT_TRUE(petrov.live);
        EXPECT_FALSE(petrov.finished);
        EXPECT_TRUE(sidorov.finished);
        EXPECT_FALSE(sidorov.live);
        EXPECT_TRUE(data.problems.empty()) << ToUtf8(data.problems[0].what);
    };
    check("before any merge");
    EXPECT_FALSE(reader.Refresh(kToday));

    // A third program's save merges both runs' rows into the report.
    SpreadsheetReport other(FromUtf8(path), L"Кузнецов");
    // This save merges both runs' pending rows into report.xls.
    ASSERT_TRUE(other.Save());
    ASSERT_TRUE(reader.Refresh(kToday));
    check("merged meanwhile");
    {
        // The merge record lost: the report's own rows tell what it holds.
        const std::string record = folder / ".report.xls.pending/merged";
        const std::string kept = test::ReadBytes(record);
        ASSERT_FALSE(kept.empty());
        // With the merge record gone, a fresh reader must still count two attempts, not the merged
        // rows and their pending copies both. The record is written back afterwards for the later
        // steps.
        ASSERT_EQ(std::remove(record.c_str()), 0);
        ClassReader fresh({ path });
        fresh.Refresh(kToday);
        EXPECT_EQ(fresh.Data().attempts.size(), 2u);
        EXPECT_TRUE(fresh.Data().problems.empty());
        test::WriteBytes(record, kept);
    }

    // The live run finishes its attempt: the rows after the merged ones join it.
    ASSERT_TRUE(live.Append(Records(L"Петров", 19,
        { ReportRow { kCountLabel, L"1", L"Number" }, ReportRow { kTotalLabel, L"40", L"Number" }, std::nullopt }), error));
    // Sequence 19 follows Петров's 18 merged rows; they and these three must read as one finished
    // attempt.
    ASSERT_TRUE(reader.Refresh(kToday));
    const ClassData& data = reader.Data();
    ASSERT_EQ(data.attempts.size(), 2u);
    for (const ClassAttempt& attempt : data.attempts)
        EXPECT_TRUE(attempt.finished && !attempt.live) << ToUtf8(attempt.pupil);
    EXPECT_TRUE(data.problems.empty());
}

// The merge record lost while the overview is open: the report stays the same, and the runs'
// rows appended since tell by themselves whether the report holds them.
TEST(ClassReader, RowsCountOnceWhenTheRecordIsLostBetweenRefreshes)
{
    TempFolder folder;
    const std::string path = folder / "report.xls";
    std::string error;
    RunLog live(path, NewRunId());
    ASSERT_TRUE(live.Append(Records(L"Петров", 1, AttemptRows(false)), error)) << error;
    SpreadsheetReport other(FromUtf8(path), L"Кузнецов");
    // Merges Петров's unfinished rows into the report before the reader first looks.
    ASSERT_TRUE(other.Save());
    ClassReader reader({ path });
    ASSERT_TRUE(reader.Refresh(kToday));
    // The merge record is removed while the reader already holds the report; the report itself
    // does not change after this.
    ASSERT_EQ(std::remove((folder / ".report.xls.pending/merged").c_str()), 0);
    {
        RunLog crashed(path, NewRunId());
        ASSERT_TRUE(crashed.Append(Records(L"Сидоров", 1, AttemptRows(true)), error)) << error;
    }
    // First pass: Сидоров's run has ended and Петров's attempt is unfinished. The append at the
    // end of that pass finishes Петров's attempt for the second pass.
    for (const char* when : { "a run ended", "the live run finished its attempt" }) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(reader.Refresh(kToday));
        const ClassData& data = reader.Data();
        ASSERT_EQ(data.attempts.size(), 2u);
        for (const ClassAttempt& attempt : data.attempts)
            EXPECT_EQ(attempt.finished, attempt.pupil == L"Сидоров" || std::string(when) != "a run ended")
                << ToUtf8(attempt.pupil);
        EXPECT_TRUE(data.problems.empty()) << ToUtf8(data.problems[0].what);
        ASSERT_TRUE(live.Append(Records(L"Петров", 19,
            { ReportRow { kCountLabel, L"1", L"Number" }, ReportRow { kTotalLabel, L"40", L"Number" }, std::nullopt }),
            error));
    }
}

// Rows of the report that the reading does not keep (empty rows below the last attempt, an
// attempt's attribute rows beyond those kept) still count where pending rows follow them.
TEST(ClassReader, PendingAttemptsAreNamedByTheirRowBelowTheReport)
{
    // 290 extra rows push one attempt past the rows a reading keeps.
    std::string extra;
    for (int i = 0; i < 290; ++i)
        extra += Row("Примечание", "молодец", "String");
    // count is the number of rows in the report, empty ones included: 1 start + 17 attributes + 2
    // closing rows + 1 empty + 3 more = 24. With 290 extra rows and two trailing empties it is
    // 313; two empty rows alone are 2.
    const struct {
        const char* what;
        std::string rows;
        std::size_t count;
    } cases[] = {
        { "empty rows below", StartRow() + Block() + Ending() + "<Row/><Row/><Row/>", 24 },
        { "an attempt with too many rows", StartRow() + Block() + extra + Ending() + "<Row/><Row/>", 313 },
        { "empty rows only", "<Row/><Row/>", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "report.xls";
        test::WriteBytes(path, Workbook(c.rows));
        std::string error;
        {
            RunLog run(path, NewRunId());
            auto rows = AttemptRows(true);
            // rows[5] is the fifth attribute row, since rows[0] is the start; text there gives the
            // pending attempt its problem.
            rows[5]->value = L"быстро";
            ASSERT_TRUE(run.Append(Records(L"Иванов", 1, rows), error)) << error;
        }
        const ClassData data = ReadOne(path);
        ASSERT_FALSE(data.problems.empty());
        const DataProblem& last = data.problems.back();
        EXPECT_NE(last.what.find(L"не число «быстро»"), std::wstring::npos) << ToUtf8(last.what);
        // The problem names the pending attempt by the row just below the report, count + 1; for
        // example 25 in the first case.
        EXPECT_TRUE(last.where.ends_with(L"строка " + std::to_wstring(c.count + 1))) << ToUtf8(last.where);
    }
}

// A hostile report with a million bad rows: the problems kept stop at the first thousand and
// one line counts the rest, each bad row once.
TEST(ClassReader, ProblemsOfAReportAreCappedAndTheRestCounted)
{
    // One untyped cell with no label: a bad row wherever it stands.
    const std::string bad = "<Row><Cell><Data>x</Data></Cell></Row>";
    const auto problemsOf = [](const std::string& rows) {
        TempFolder folder;
        test::WriteBytes(folder / "report.xls", Workbook(rows));
        return ReadOne(folder / "report.xls").problems;
    };
    // An attempt of bad rows past those a reading keeps, then many short bad attempts.
    std::string longAttempt = StartRow();
    for (std::size_t i = 0; i < 300000; ++i)
        longAttempt += bad;
    longAttempt += "<Row/>";
    std::string shortAttempts;
    for (std::size_t i = 0; i < 100000; ++i)
        shortAttempts += bad + "<Row/>";
    // Each kind of report is read alone, to work out how many problems the combined report would
    // have without a cap.
    const std::size_t perLong = problemsOf(longAttempt).size();
    const std::size_t perShort = problemsOf(bad + "<Row/>").size();
    // The long attempt's problems fit under the cap, so its own counting line is among those kept.
    ASSERT_LT(perLong, kMostProblemsPerReport);
    const auto problems = problemsOf(longAttempt + shortAttempts + StartRow() + Block() + Ending());
    // The capped problems plus one line that counts the rest.
    ASSERT_EQ(problems.size(), kMostProblemsPerReport + 1);
    // Every problem beyond the cap, the long attempt's and the short attempts' together.
    const std::size_t rest = perLong + 100000 * perShort - kMostProblemsPerReport;
    std::wstring grouped = std::to_wstring(rest);
    // Groups the digits in threes from the right with no-break spaces: 1234567 becomes 1 234 567.
    for (std::size_t at = grouped.size(); at > 3; at -= 3)
        grouped.insert(at - 3, 1, L'\u00A0');
    EXPECT_NE(problems.back().what.find(L"и ещё " + grouped + L" похожих"), std::wstring::npos)
        << ToUtf8(problems.back().what);
    const bool longCounted = std::any_of(problems.begin(), problems.end(),
        [](const DataProblem& p) { return p.what.find(L"ещё 299\u00A0744 строк этой попытки") != std::wstring::npos; });
    EXPECT_TRUE(longCounted);
}

// Pupils' programs ending one after another, four at a time, while the overview reads: every
// reading sees whole attempts, each once, and no problem; the last sees all of them.
TEST(ClassReader, ReadsWholeReportsWhileProgramsSave)
{
    TempFolder folder;
    // Points the programs' shared folder at the temp folder, where their report appears as
    // VESK/lab.xls.
    test::ScopedEnvironment shared("PESTROL_SHARED_DIR", folder.Path().c_str());
    constexpr int kRuns = 24;
    // Starts 24 drivers in the background, pupils P1 to P24, and waits after every fourth, so at
    // most four save at a time.
    const std::string command = "for i in $(seq " + std::to_string(kRuns) + "); do " PESTROL_REPORT_DRIVER
        " attempt P$i > /dev/null & [ $((i % 4)) -eq 0 ] && wait; done; wait";
    std::atomic<bool> done = false;
    std::thread runs([&] {
        EXPECT_EQ(std::system(command.c_str()), 0);
        done = true;
    });
    const std::string path = folder / "VESK/lab.xls";
    int readings = 0;
    std::size_t most = 0;
    // One reader, as the window keeps it: what changed while it read is read at the next
    // refresh, and the last one sees everything.
    ClassReader reader({ path });
    for (bool last = false; !last; ++readings) {
        // done is read before Refresh, so the pass that sees it true starts after every program
        // has ended and must find all 24.
        last = done;
        reader.Refresh(kToday);
        const ClassData& data = reader.Data();
        // No ASSERT while the runs' thread is joinable: a failure must be reported, not end the
        // whole test program.
        EXPECT_TRUE(data.problems.empty()) << ToUtf8(data.problems[0].where + L": " + data.problems[0].what);
        if (!data.problems.empty()) {
            // Stops at the first problem rather than report the same failure on every pass.
            last = true;
            continue;
        }
        std::set<std::wstring> pupils;
        std::size_t finished = 0;
        for (const ClassAttempt& attempt : data.attempts) {
            // Each pupil makes one attempt, so a name seen twice means an attempt counted twice.
            EXPECT_TRUE(pupils.insert(attempt.pupil).second) << "twice: " << ToUtf8(attempt.pupil);
            // Every attempt read is whole: either finished, or belonging to a run that is still
            // working.
            EXPECT_TRUE(attempt.finished || attempt.live) << ToUtf8(attempt.pupil);
            finished += attempt.finished ? 1 : 0;
        }
        most = std::max(most, finished);
    }
    runs.join();
    EXPECT_EQ(most, std::size_t(kRuns));
    // More than two passes means the reader also refreshed while programs were still running, not
    // only after they ended.
    EXPECT_GT(readings, 2);
}

}  // namespace
}  // namespace pestrol
