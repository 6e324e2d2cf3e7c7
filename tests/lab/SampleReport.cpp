// Writes a made-up class report for the overview's end-to-end tests and measurements:
//
//   sample_report OUT.xls <pupils> <attempts>
//
// the last attempts dated today.
#include "overview/SampleClass.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    using namespace pestrol;
    if (argc != 4) {
        std::fprintf(stderr, "usage: sample_report OUT.xls PUPILS ATTEMPTS\n");
        return 2;
    }
    const std::string text = test::SampleReport(test::SamplePupils(std::atoi(argv[2])), std::atoi(argv[3]), Today());
    std::ofstream(argv[1], std::ios::binary) << text;
    return 0;
}
