/*
 * Parses the arguments into a CommandLine. Parse walks argv from index 1, and Parser::Read
 * consumes each argument with its value. Read returns false to stop the walk once help, version or
 * an error has decided the action. Only when the action is still Run does Check test the options
 * that depend on each other, and only then does the requested overview mode become the action.
 * CommandLine::Answer maps the action to output and an exit code.
 */
#include "app/CommandLine.h"

#include "overview/StartTime.h"

#include <string_view>

namespace pestrol {
namespace {

constexpr std::string_view kUsage = "usage: pestrol [--window | --teacher [--rank] [REPORT...] | --summary OUT.pdf "
                                    "[OPTION...] [REPORT...] | --help | --version]\n";

constexpr std::string_view kHelp =
    "00517 Тренажер «Пестроль»: the pupil dresses a drawn child the way the small picture\n"
    "shows it. With no option the program fills the screen.\n"
    "\n"
    "  --window    an 800 x 600 window instead of the full screen\n"
    "  --teacher   the class overview in a window: today's lesson as it goes, the attributes\n"
    "              the class needs longest for, each pupil per attribute, progress, and what\n"
    "              could not be read; it refreshes itself and never writes anything. Its bar\n"
    "              (or keys) chooses the section (1-5), the period (D today, W week, M month,\n"
    "              A all), the pupil (Left/Right), the order (R) and prints (P); Esc closes\n"
    "  --summary OUT.pdf\n"
    "              the same pages as a PDF file (A4 landscape), without a display\n"
    "  --csv OUT.csv   with --summary: the attempts as CSV, and OUT.attributes.csv the\n"
    "              attribute times (UTF-8, semicolons)\n"
    "  --from DATE, --to DATE   the period (YYYY-MM-DD or DD.MM.YYYY, both days included)\n"
    "  --pupil NAME    one pupil only\n"
    "  --rank      the pupils who need help first (the longest median time of a solved\n"
    "              attempt first) instead of the class list's order\n"
    "  REPORT      the reports to read as one class (by default the shared report)\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n"
    "\n"
    "Keys: Enter starts, Esc skips the instruction, F1 repeats it, F12 the exit menu,\n"
    "Ctrl+I who made the program.\n"
    "Results: /var/lib/VESK/00517 Тренажер «Пестроль».xls; PESTROL_SHARED_DIR puts the VESK\n"
    "folder elsewhere. See pestrol(6).\n";

// Reads the option's value into `value`; false when there is none.
bool TakeValue(int argc, const char* const* argv, int& i, std::string& value)
{
    // `i` points at the option, and its value is argv[i + 1]. For example, {prog, --csv, a.csv}
    // with i = 1 gives "a.csv" and i = 2, so Parse's ++i moves past the value.
    if (i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}

class Parser {
public:
    explicit Parser(CommandLine& line)
        : m_line(line)
    {
    }

    // One argument (and its value); false once the reading ends.
    bool Read(int argc, const char* const* argv, int& i)
    {
        // Reading stops at the first deciding argument: "--help --bogus" prints help, while
        // "--bogus --help" reports the unknown option.
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return Answer(CommandLine::Action::Help);
        if (arg == "--version")
            return Answer(CommandLine::Action::Version);
        if (arg == "--window") {
            m_line.windowed = true;
            return true;
        }
        if (arg == "--teacher")
            return Overview(CommandLine::Action::Teacher);
        if (arg == "--rank") {
            m_line.rank = true;
            return true;
        }
        // The value is stored before Overview runs, so a repeated --summary keeps the last path.
        std::string* value = ValueOf(arg);
        if (value != nullptr) {
            if (!TakeValue(argc, argv, i, *value))
                return Fail("option '" + std::string(arg) + "' needs a value");
            if (arg == "--summary")
                return Overview(CommandLine::Action::Summary);
            return true;
        }
        // An empty name still marks --pupil as given, because the field is an optional rather than
        // a string.
        if (arg == "--pupil") {
            std::string name;
            if (!TakeValue(argc, argv, i, name))
                return Fail("option '--pupil' needs a name");
            m_line.pupil = name;
            return true;
        }
        // An empty argument or anything else starting with '-' is an unknown option; other words
        // are report paths.
        if (arg.empty() || arg.front() == '-')
            return Fail("unknown option '" + std::string(arg) + "'");
        m_line.reports.emplace_back(arg);
        return true;
    }

    // What only makes sense together is checked once everything is read.
    void Check()
    {
        const bool overview = m_overview != CommandLine::Action::Run;
        // Without --teacher or --summary, a bare word is reported as an unknown option (for
        // example "pestrol foo"). The joint message is used only when no report was given.
        if (!overview && (!m_line.reports.empty() || !m_line.csv.empty() || !m_line.from.empty()
                             || !m_line.to.empty() || m_line.pupil || m_line.rank))
            Fail(m_line.reports.empty() ? "--csv, --from, --to, --pupil and --rank go with --summary or --teacher"
                                        : "unknown option '" + m_line.reports.front() + "'");
        else if (m_overview == CommandLine::Action::Teacher && !m_line.csv.empty())
            Fail("--csv goes with --summary");
        else if (!CheckDate(m_line.from, "--from") || !CheckDate(m_line.to, "--to"))
            return;
        else if (!m_line.from.empty() && !m_line.to.empty() && *ParseDate(m_line.to) < *ParseDate(m_line.from))
            Fail("--to " + m_line.to + " is before --from " + m_line.from);
        else if (overview)
            m_line.action = m_overview;
    }

private:
    // Returning false ends Parse's loop; Answer's callers rely on this.
    bool Answer(CommandLine::Action action)
    {
        m_line.action = action;
        return false;
    }

    bool Fail(const std::string& problem)
    {
        m_line.problem = problem;
        return Answer(CommandLine::Action::Usage);
    }

    bool Overview(CommandLine::Action action)
    {
        // Repeating the same mode is accepted; only mixing the two modes fails.
        if (m_overview != CommandLine::Action::Run && m_overview != action)
            return Fail("--teacher and --summary go one at a time");
        m_overview = action;
        return true;
    }

    std::string* ValueOf(std::string_view arg)
    {
        if (arg == "--summary")
            return &m_line.summaryPdf;
        if (arg == "--csv")
            return &m_line.csv;
        if (arg == "--from")
            return &m_line.from;
        if (arg == "--to")
            return &m_line.to;
        return nullptr;
    }

    bool CheckDate(const std::string& text, const char* option)
    {
        if (text.empty() || ParseDate(text))
            return true;
        Fail(std::string(option) + " '" + text + "' is not a date (YYYY-MM-DD or DD.MM.YYYY)");
        return false;
    }

    CommandLine& m_line;
    // Holds the requested mode while reading. `m_line.action` stays Run until Check, so Parse can
    // tell that Read never stopped early.
    CommandLine::Action m_overview = CommandLine::Action::Run;
};

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
    CommandLine line;
    Parser parser(line);
    int i = 1;
    while (i < argc && parser.Read(argc, argv, i))
        ++i;
    // Check is skipped when Read already set Help, Version or Usage, so a usage error keeps its
    // first problem.
    if (line.action == Action::Run)
        parser.Check();
    return line;
}

const char* CommandLine::Version()
{
    // PESTROL_VERSION is a macro that must be defined at compile time.
    return PESTROL_VERSION;
}

int CommandLine::Answer(std::ostream& out, std::ostream& err) const
{
    switch (action) {
    // These actions print nothing; the caller goes on to run the program or the overview.
    case Action::Run:
    case Action::Summary:
    case Action::Teacher:
        return 0;
    case Action::Help:
        out << kUsage << kHelp;
        return 0;
    case Action::Version:
        out << "pestrol " << Version() << '\n';
        return 0;
    case Action::Usage:
        // The problem comes first, then the usage line, both on `err`.
        err << "pestrol: " << problem << '\n' << kUsage;
        return 2;
    }
    // Reached only for a value outside the enumerators.
    return 2;
}

}  // namespace pestrol
