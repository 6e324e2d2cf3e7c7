#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pestrol {

// What the program was asked on its command line. Pupils start it with no argument and get
// the full screen as always; the options are for the adults around them.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage, Summary, Teacher };

    Action action = Action::Run;
    // An 800 x 600 window instead of the full screen, to prepare a lesson beside other work.
    bool windowed = false;
    // What was wrong, for the usage line: the first argument not understood, or a reason.
    std::string problem;

    // The class overview: where its PDF and CSV go, the period and pupil it covers (dates
    // as given, checked), and the reports it reads (none: the shared one).
    std::string summaryPdf;
    std::string csv;
    std::string from;
    std::string to;
    std::optional<std::string> pupil;
    bool rank = false;  // the pupils who need help first, not in class-list order
    std::vector<std::string> reports;

    // Reads the options in order; --help and --version answer at once, as with getopt.
    static CommandLine Parse(int argc, const char* const* argv);
    // The version the program was built as, the package's own.
    static const char* Version();

    // Writes what a non-running action answers; the process's exit code.
    int Answer(std::ostream& out, std::ostream& err) const;
};

}  // namespace pestrol
