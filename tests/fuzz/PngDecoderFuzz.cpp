// PNG files as the texture registry decodes them.
#include "Checksums.h"
#include "gfx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pestrol::DecodePng(pestrol::fuzz::WithPngChecksums(data, size));
    return 0;
}
