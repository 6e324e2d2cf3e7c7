#include "app/CommandLine.h"

#include <string_view>

namespace pestrol {
namespace {

constexpr std::string_view kUsage = "usage: pestrol [--window | --help | --version]\n";

constexpr std::string_view kHelp =
    "usage: pestrol [--window | --help | --version]\n"
    "00517 Тренажер «Пестроль»: the pupil dresses a drawn child the way the small picture\n"
    "shows it. With no option the program fills the screen.\n"
    "\n"
    "  --window    an 800 x 600 window instead of the full screen\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n"
    "\n"
    "Keys: Enter starts, Esc skips the instruction, F1 repeats it, F12 the exit menu,\n"
    "Ctrl+I who made the program.\n"
    "Results: /var/lib/VESK/00517 Тренажер «Пестроль».xls; PESTROL_SHARED_DIR puts the VESK\n"
    "folder elsewhere. See pestrol(6).\n";

// An option's meaning, Usage for anything else.
CommandLine::Action ActionOf(std::string_view arg, bool& windowed)
{
    using Action = CommandLine::Action;
    if (arg == "--window") {
        windowed = true;
        return Action::Run;
    }
    if (arg == "--help" || arg == "-h")
        return Action::Help;
    if (arg == "--version")
        return Action::Version;
    return Action::Usage;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
    CommandLine line;
    for (int i = 1; i < argc && line.action == Action::Run; ++i) {
        line.action = ActionOf(argv[i], line.windowed);
        if (line.action == Action::Usage)
            line.unknown = argv[i];
    }
    return line;
}

const char* CommandLine::Version()
{
    return PESTROL_VERSION;
}

int CommandLine::Answer(std::ostream& out, std::ostream& err) const
{
    switch (action) {
    case Action::Run:
        return 0;
    case Action::Help:
        out << kHelp;
        return 0;
    case Action::Version:
        out << "pestrol " << Version() << '\n';
        return 0;
    case Action::Usage:
        err << "pestrol: unknown option '" << unknown << "'\n" << kUsage;
        return 2;
    }
    return 2;
}

}  // namespace pestrol
