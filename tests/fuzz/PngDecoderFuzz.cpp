// PNG files as the texture registry decodes them, and the size their header declares,
// which must be the decoded picture's.
#include "Checksums.h"
#include "gfx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = pestrol::fuzz::WithPngChecksums(data, size);
    const auto image = pestrol::DecodePng(bytes);
    const auto declared = pestrol::ReadPngSize(bytes);
    if (image && (!declared || declared->width != image->width || declared->height != image->height))
        __builtin_trap();
    return 0;
}
