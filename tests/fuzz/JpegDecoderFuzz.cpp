// JPEG files as the texture registry decodes them.
#include "gfx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pestrol::DecodeJpeg({ data, size });
    return 0;
}
