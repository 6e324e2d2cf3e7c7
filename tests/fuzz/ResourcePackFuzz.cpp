// A resource pack beside the executable, looked up the way the program looks up numbered
// resources the executable lacks.
#include "platform/resources/ResourceLibrary.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Memory-backed when there is such a folder, as every input is written out.
std::filesystem::path PackPath()
{
    namespace fs = std::filesystem;
    static const fs::path path
        = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path())
        / ("pestrol-pack-fuzz-" + std::to_string(getpid()) + ".pack");
    return path;
}

// The numbers the pack's first entries name, whatever the rest says, and one it lacks.
std::uint16_t NumberAt(const std::uint8_t* data, std::size_t size, std::size_t offset)
{
    if (offset + 2 > size)
        return 0;
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(PackPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const pestrol::ResourceLibrary library({}, PackPath());
    for (std::size_t entry = 0; entry < 3; ++entry)
        library.FindNumbered(NumberAt(data, size, 12 + 16 * entry));
    library.FindNumbered(0xFFFF);
    return 0;
}
