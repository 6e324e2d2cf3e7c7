// JPEG files as the texture registry decodes them, and the size their header declares,
// which must be the decoded picture's.
#include "gfx/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto image = pestrol::DecodeJpeg(bytes);
    const auto declared = pestrol::ReadJpegSize(bytes);
    if (image && (!declared || declared->width != image->width || declared->height != image->height))
        __builtin_trap();
    return 0;
}
