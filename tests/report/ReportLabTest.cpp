/*
 * Runs the report driver as separate processes on a shared folder named by PESTROL_SHARED_DIR,
 * each with its standard output in a file the test reads. One test builds a large report, lets a
 * "hold" run keep the lock while twenty "attempt" runs end, then runs one more and checks every
 * sheet. The other copies a small report aside and, for growing values of PESTROL_KILL_AT with a
 * preloaded shim, restores it, runs an attempt, runs a normal one after it and checks the sheets.
 * That loop ends when the attempt run exits by itself.
 */
#include "report/ReportTestSupport.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes an explicit environment array, so the test's own environment is read from
// environ and passed on to each driver.
extern char** environ;

namespace pestrol {
namespace {

namespace fs = std::filesystem;
using test::Rows;
using test::SheetRows;
using test::TempFolder;

// Path of the driver executable, given to the build as a macro and used both as argv[0] and as the
// program to spawn.
const std::string kDriver = PESTROL_REPORT_DRIVER;

// A driver process with its output in a file of its own.
class Driver {
public:
    // Extra environment entries are placed ahead of the inherited ones in the array given to the
    // child.
    Driver(const std::vector<std::string>& args, const std::string& output,
        const std::vector<std::string>& environment = {})
        : m_output(output)
    {
        std::vector<std::string> env = environment;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        // posix_spawn takes char* arrays; the strings they point into, args and kDriver, live
        // until the call returns.
        std::vector<char*> argv { const_cast<char*>(kDriver.c_str()) };
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's descriptor 1 is the output file, truncated first, so Output() holds only
        // this run's standard output.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn(&m_pid, kDriver.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
    }

    // The wait status.
    int Wait()
    {
        // Returns the raw waitpid status: 0 only for a normal exit with code 0, so a killed driver
        // never compares equal to 0.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        return status;
    }

    // Reads the whole file on each call, so polling sees text as soon as the driver has written
    // it.
    std::string Output() const { return test::ReadBytes(m_output); }

private:
    pid_t m_pid = -1;
    std::string m_output;
};

// One attempt as the driver's sheet holds it: a start row, 17 feature rows valued 1, the count and
// total rows and a blank row, 1 + 17 + 3 = 21 rows, the figure ExpectYearKept multiplies by.
Rows AttemptRows()
{
    Rows rows { { L"Время начала работы с упражнением", L"" } };
    for (const wchar_t* label : { L"Пол", L"Длина рукавов", L"Длина низа", L"Тип низа", L"Каблуки",
             L"Галстук", L"Наличие волос", L"Очки", L"Головной убор", L"Сумка", L"Длина волос",
             L"Тип волос", L"Обувь цвет", L"Штаны цвет", L"Верх цвет", L"Галстук цвет", L"Волосы цвет" })
        rows.push_back({ label, L"1" });
    rows.push_back({ L"Количество дополнительных вызовов инструкций", L"0" });
    rows.push_back({ L"Общее время работы с упражнением. с.", L"0" });
    rows.push_back({});
    return rows;
}

// The start time is local: compare the label only.
Rows WithoutStartTime(Rows rows)
{
    // Only a first row with two cells is touched; any other first row is left as it is, so a wrong
    // first row still fails the comparison.
    if (!rows.empty() && rows[0].size() == 2)
        rows[0][1].clear();
    return rows;
}

class ReportLab : public testing::Test {
protected:
    std::string Vesk() const { return m_shared.Path() + "/VESK"; }
    std::string Report() const { return Vesk() + "/lab.xls"; }
    std::string Output(const std::string& name) const { return m_outputs / name; }

    void Populate(int pupils, int attempts)
    {
        Driver populate({ "populate", std::to_string(pupils), std::to_string(attempts) }, Output("populate"));
        ASSERT_EQ(populate.Wait(), 0);
    }

    // No temporary file of a save and no pending-rows file are left.
    void ExpectNothingLeftOver() const
    {
        // Recursive, so files inside the pending folder under VESK are checked too.
        for (const auto& entry : fs::recursive_directory_iterator(Vesk())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".tmp")) << name;
            EXPECT_FALSE(name.ends_with(".rows")) << name;
        }
    }

    // Each populated pupil keeps attempts × 21 rows, e.g. 150 attempts give 3150, so the merges
    // neither lost nor doubled the existing rows.
    void ExpectYearKept(const std::map<std::wstring, Rows>& sheets, int pupils, int attempts) const
    {
        for (int pupil = 0; pupil < pupils; ++pupil)
            EXPECT_EQ(sheets.at(L"Ученик " + std::to_wstring(pupil)).size(), static_cast<std::size_t>(attempts) * 21);
    }

    TempFolder m_shared;
    TempFolder m_outputs;
    test::ScopedEnvironment m_env { "PESTROL_SHARED_DIR", m_shared.Path().c_str() };
};

// The end of a lesson: 20 programs end within a moment on a year's report while a slow
// saver holds the lock. Each waits about 2 s at most and then leaves its rows pending; the
// next run takes them. Every pupil's rows are there exactly once.
TEST_F(ReportLab, TwentyProgramsEndingAtOnceOnAYearsReportLoseAndDoubleNothing)
{
    constexpr int kPrograms = 20;
    // 30 pupils with 150 attempts each, 4500 attempts and 94500 rows, so that a save of this
    // report is slow.
    Populate(30, 150);
    std::cout << "year report: " << fs::file_size(Report()) / 1024 << " KiB\n";
    Driver holder({ "hold", "1500" }, Output("holder"));
    // Polls every millisecond until the holder prints "held", so the twenty programs start only
    // after the lock is taken.
    while (holder.Output().find("held") == std::string::npos)
        ::usleep(1000);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Driver>> programs;
    for (int i = 0; i < kPrograms; ++i)
        programs.push_back(std::make_unique<Driver>(
            std::vector<std::string> { "attempt", "Пупил " + std::to_string(i) }, Output(std::to_string(i))));
    int saved = 0;
    for (auto& program : programs) {
        ASSERT_EQ(program->Wait(), 0);
        // Counts the runs whose output contains " saved "; this count is only printed, since
        // either outcome is allowed.
        saved += program->Output().find(" saved ") != std::string::npos;
    }
    const auto lesson = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(holder.Wait(), 0);
    // Started after the holder has ended; its save is what takes the rows the twenty runs left
    // pending.
    Driver next({ "attempt", "Следующий" }, Output("next"));
    ASSERT_EQ(next.Wait(), 0);

    std::cout << kPrograms << " programs ended in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(lesson).count() << " ms; "
              << saved << " merged their rows, " << kPrograms - saved << " left them pending\n";
    for (int i = 0; i < kPrograms; ++i)
        std::cout << "  " << programs[i]->Output().substr(0, programs[i]->Output().find('\n')) << "\n";
    const auto sheets = SheetRows(Report());
    ExpectYearKept(sheets, 30, 150);
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_EQ(WithoutStartTime(sheets.at(L"Пупил " + std::to_wstring(i))), AttemptRows()) << i;
    EXPECT_EQ(WithoutStartTime(sheets.at(L"Следующий")), AttemptRows());
    ExpectNothingLeftOver();
}

// A run is killed before each of the calls that change files, from the first append of its
// rows to the removal of its pending file. The next run's save then finds the report whole:
// the killed run's rows that reached the disk exactly once, in order, and nothing doubled.
TEST_F(ReportLab, ARunKilledAtAnyStepOfItsSaveLosesAndDoublesNothing)
{
    Populate(3, 2);
    const std::string base = m_outputs / "base";
    // A copy of the populated folder, so every kill step starts from the same report.
    fs::copy(Vesk(), base, fs::copy_options::recursive);
    int steps = 0;
    // Stops only when the attempt run exits by itself, that is when the kill step lies past the
    // last call the shim counts.
    for (int killAt = 1;; ++killAt) {
        fs::remove_all(Vesk());
        fs::copy(base, Vesk(), fs::copy_options::recursive);
        Driver killed({ "attempt", "Убитый" }, Output("killed"),
            { "LD_PRELOAD=" PESTROL_CRASH_SHIM, "PESTROL_KILL_AT=" + std::to_string(killAt) });
        const int status = killed.Wait();
        Driver next({ "attempt", "Следующий" }, Output("next"));
        ASSERT_EQ(next.Wait(), 0);

        const auto sheets = SheetRows(Report());
        ExpectYearKept(sheets, 3, 2);
        EXPECT_EQ(WithoutStartTime(sheets.at(L"Следующий")), AttemptRows()) << "killed at " << killAt;
        const Rows whole = AttemptRows();
        const auto found = sheets.find(L"Убитый");
        // A missing sheet counts as no rows reached the disk.
        const Rows rows = found == sheets.end() ? Rows() : WithoutStartTime(found->second);
        ASSERT_LE(rows.size(), whole.size()) << "killed at " << killAt;
        // The rows must be a prefix of the whole attempt: killed after 5 rows were written, the
        // sheet holds exactly the first 5, none repeated or out of order.
        EXPECT_EQ(rows, Rows(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(rows.size())))
            << "killed at " << killAt;
        ExpectNothingLeftOver();
        // A normal exit means the shim never killed the run, so all 21 rows must be present.
        if (WIFEXITED(status)) {
            EXPECT_EQ(rows, whole);
            break;
        }
        ++steps;
    }
    std::cout << "killed at each of " << steps << " steps\n";
    // More than ten kill points show that the shim really stopped the run at many steps of its
    // save.
    EXPECT_GT(steps, 10);
}

}  // namespace
}  // namespace pestrol
