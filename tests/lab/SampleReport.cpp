// Writes a made-up class report for the overview's end-to-end tests and measurements:
//
//   sample_report OUT.xls <pupils> <attempts> [<runs>]
//
// the last attempts dated today, with the merge record a merged report has; with <runs>, as many ended runs' pending-rows files beside
// it, one unmerged attempt each (as runs that crashed before their merge leave them).
//
//   sample_report --run REPORT.xls
//
// one more such run beside an existing report.
#include "overview/SampleClass.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace pestrol;
    if (argc == 3 && std::string(argv[1]) == "--run")
        return test::AddEndedRun(argv[2], L"Иванов Пётр", Today()) ? 0 : 1;
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: sample_report OUT.xls PUPILS ATTEMPTS [RUNS]\n");
        return 2;
    }
    const auto pupils = test::SamplePupils(std::atoi(argv[2]));
    if (!test::WriteSampleReport(argv[1], pupils, std::atoi(argv[3]), Today()))
        return 1;
    const int runs = argc == 5 ? std::atoi(argv[4]) : 0;
    for (int run = 0; run < runs; ++run)
        if (!test::AddEndedRun(argv[1], pupils[static_cast<std::size_t>(run) % pupils.size()], Today()))
            return 1;
    return 0;
}
