// mkpack OUTPUT NUMBER=FILE ...
// Makes the resource pack that the program searches for numbered resources it lacks.
#include "platform/resources/ResourcePack.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    // With only OUTPUT given, the pack is written with no resources.
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkpack OUTPUT NUMBER=FILE ...\n");
        return 2;
    }
    // The map keeps numbers sorted, and a repeated number keeps the last file given for it.
    std::map<std::uint16_t, std::vector<std::uint8_t>> resources;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string digits = arg.substr(0, eq);
        // Five digits at most keep stoul from overflowing. 70000 passes this check but fails the
        // 0xFFFF check below.
        const bool numeric = !digits.empty() && digits.size() <= 5 &&
                             digits.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long number = numeric ? std::stoul(digits) : 0;
        if (eq == std::string::npos || !numeric || number > 0xFFFF) {
            std::fprintf(stderr, "mkpack: '%s' is not NUMBER=FILE\n", argv[i]);
            return 2;
        }
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkpack: cannot read %s\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        // The whole file is read as raw bytes.
        resources[static_cast<std::uint16_t>(number)].assign(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!pestrol::ResourcePack::Write(argv[1], resources)) {
        std::fprintf(stderr, "mkpack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
