/*
 * Tests CommandLine. Parse is run on argument lists, and the resulting action, flags and kept
 * values are checked. Answer is then checked for its exit code and what it writes to each stream.
 * A table of ParseCase rows covers the run, help, version and class overview options and the
 * malformed ones. Further tests check the help and usage texts, and that the reported version
 * equals the one on the first line of debian/changelog.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pestrol::test {
namespace {

using Action = CommandLine::Action;

// One table row: the arguments after the program name, and the action and window flag Parse must
// give for them.
struct ParseCase {
    std::vector<const char*> args;
    Action action;
    bool windowed;
};

// Lets googletest name a failing row as a command line, for example pestrol '--window' '--bogus'.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << "pestrol";
    for (const char* arg : c.args)
        *os << " '" << arg << "'";
}

class CommandLineParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(CommandLineParse, ReadsTheArgumentsInOrder)
{
    // Parse takes argc and argv as main gets them, so the program name is put first.
    std::vector<const char*> argv{"pestrol"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const CommandLine line = CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.windowed, GetParam().windowed);
}

// An unknown option still keeps what was read before it: --window then --bogus gives Usage with
// windowed true. Only exact option names count, so a shortened name, a single dash, a missing dash
// or an attached =value all give Usage.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineParse,
    ::testing::Values(
        // No argument: full screen, as the program always started.
        ParseCase{{}, Action::Run, false},
        ParseCase{{"--window"}, Action::Run, true},
        ParseCase{{"--window", "--window"}, Action::Run, true},
        ParseCase{{"--help"}, Action::Help, false},
        ParseCase{{"-h"}, Action::Help, false},
        ParseCase{{"--version"}, Action::Version, false},
        // The first answer wins, as with getopt: what follows is not read.
        ParseCase{{"--version", "--bogus"}, Action::Version, false},
        ParseCase{{"--help", "--version"}, Action::Help, false},
        ParseCase{{"--bogus"}, Action::Usage, false},
        ParseCase{{"--window", "--bogus"}, Action::Usage, true},
        ParseCase{{"--windo"}, Action::Usage, false},
        ParseCase{{"-window"}, Action::Usage, false},
        ParseCase{{"window"}, Action::Usage, false},
        ParseCase{{""}, Action::Usage, false},
        ParseCase{{"--window=1"}, Action::Usage, false},
        // The class overview: its options only with it, dates checked, values required.
        ParseCase{{"--teacher"}, Action::Teacher, false},
        ParseCase{{"--teacher", "a.xls", "b.xls"}, Action::Teacher, false},
        ParseCase{{"--summary", "out.pdf"}, Action::Summary, false},
        ParseCase{{"--summary", "out.pdf", "--csv", "out.csv", "--from", "2026-09-01", "--to",
                      "31.12.2026", "--pupil", "Иванов", "a.xls"},
            Action::Summary, false},
        ParseCase{{"--summary"}, Action::Usage, false},
        ParseCase{{"--summary", "out.pdf", "--pupil"}, Action::Usage, false},
        ParseCase{{"--summary", "out.pdf", "--from", "2026-02-30"}, Action::Usage, false},
        ParseCase{{"--summary", "out.pdf", "--from", "2026-10-01", "--to", "2026-09-01"}, Action::Usage, false},
        ParseCase{{"--summary", "out.pdf", "--teacher"}, Action::Usage, false},
        ParseCase{{"--teacher", "--csv", "out.csv"}, Action::Usage, false},
        ParseCase{{"--csv", "out.csv"}, Action::Usage, false},
        ParseCase{{"--pupil", "Иванов"}, Action::Usage, false},
        ParseCase{{"--summary", "out.pdf", "--rank"}, Action::Summary, false},
        ParseCase{{"--rank", "--teacher"}, Action::Teacher, false},
        ParseCase{{"--rank"}, Action::Usage, false},
        ParseCase{{"--rank=1", "--teacher"}, Action::Usage, false},
        ParseCase{{"a.xls"}, Action::Usage, false}));

// The overview's values are kept as typed, the date too in its DD.MM.YYYY form, and the reports in
// their order. rank is false unless given, and it is read even after a report name.
TEST(CommandLineParse, OverviewOptionsAreKept)
{
    const char* argv[] = { "pestrol", "--summary", "out.pdf", "--csv", "out.csv", "--from", "09.12.2008",
        "--pupil", "Иванов", "a.xls", "b.xls" };
    const CommandLine line = CommandLine::Parse(11, argv);
    EXPECT_EQ(line.summaryPdf, "out.pdf");
    EXPECT_EQ(line.csv, "out.csv");
    EXPECT_EQ(line.from, "09.12.2008");
    EXPECT_EQ(line.pupil, "Иванов");
    EXPECT_FALSE(line.rank);
    EXPECT_EQ(line.reports, (std::vector<std::string> { "a.xls", "b.xls" }));
    const char* ranked[] = { "pestrol", "--teacher", "a.xls", "--rank" };
    EXPECT_TRUE(CommandLine::Parse(4, ranked).rank);
}

TEST(CommandLineAnswer, ABadDateSaysWhatADateIs)
{
    std::vector<const char*> argv { "pestrol", "--summary", "out.pdf", "--to", "yesterday" };
    const CommandLine line = CommandLine::Parse(5, argv.data());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(line.Answer(out, err), 2);
    // Only the first line of the error text is compared.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
        "pestrol: --to 'yesterday' is not a date (YYYY-MM-DD or DD.MM.YYYY)");
}

struct Answer {
    int code;
    std::string out;
    std::string err;
};

// args is taken by value, so the program name is inserted into a copy.
Answer AnswerTo(std::vector<const char*> args)
{
    args.insert(args.begin(), "pestrol");
    const CommandLine line = CommandLine::Parse(static_cast<int>(args.size()), args.data());
    std::ostringstream out;
    std::ostringstream err;
    const int code = line.Answer(out, err);
    return {code, out.str(), err.str()};
}

TEST(CommandLineAnswer, UnknownOptionGivesOneUsageLineOnStderrAndExitCode2)
{
    const Answer answer = AnswerTo({"--bogus"});
    EXPECT_EQ(answer.code, 2);
    EXPECT_EQ(answer.out, "");
    EXPECT_NE(answer.err.find("--bogus"), std::string::npos) << answer.err;
    EXPECT_NE(answer.err.find("usage: pestrol"), std::string::npos) << answer.err;
    // Counting newlines keeps the usage answer to at most two lines, unlike the help.
    EXPECT_LE(std::count(answer.err.begin(), answer.err.end(), '\n'), 2) << answer.err;
}

TEST(CommandLineAnswer, HelpGoesToStdoutAndNamesEveryOption)
{
    const Answer answer = AnswerTo({"--help"});
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.err, "");
    // pestrol(6) is looked for too, so the help must name the manual page along with each option.
    for (const char* option : {"--window", "--help", "--version", "pestrol(6)", "--teacher", "--summary",
             "--csv", "--from", "--to", "--pupil", "--rank"})
        EXPECT_NE(answer.out.find(option), std::string::npos) << option;
}

TEST(CommandLineAnswer, VersionIsTheProgramNameAndTheBuildsVersion)
{
    const Answer answer = AnswerTo({"--version"});
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.out, "pestrol " + std::string(CommandLine::Version()) + "\n");
}

// The package is made from debian/changelog; the program says the version it was built as.
// The two must not drift apart.
TEST(CommandLineAnswer, VersionIsThePackagesVersion)
{
    // PESTROL_TEST_DIR is a string literal joined to the path at compile time. The test fails
    // outright when the file cannot be opened.
    std::ifstream changelog(PESTROL_TEST_DIR "/../debian/changelog");
    ASSERT_TRUE(changelog) << "no debian/changelog";
    std::string first;
    std::getline(changelog, first);
    std::smatch match;
    // Captures what lies between the parentheses after pestrol at the start of the first line.
    ASSERT_TRUE(std::regex_search(first, match, std::regex(R"(^pestrol \(([^)]+)\))"))) << first;
    EXPECT_EQ(match[1].str(), CommandLine::Version());
}

TEST(CommandLineAnswer, RunAnswersNothing)
{
    // --window parses to Run, which answers 0 and writes nothing to either stream.
    const Answer answer = AnswerTo({"--window"});
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.out + answer.err, "");
}

}  // namespace
}  // namespace pestrol::test
