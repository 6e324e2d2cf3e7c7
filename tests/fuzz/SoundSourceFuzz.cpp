// Ogg Vorbis sounds read as a playing stream reads them: whole, then again after a rewind.
#include "Checksums.h"
#include "media/CSoundSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A quarter of a second of the widest format the source accepts, as a stream's half-buffer.
constexpr std::size_t kPart = 192000 / 4 * 8 * 2;

void ReadAll(pestrol::CSoundSource& source, std::vector<std::uint8_t>& part)
{
    while (source.ReadPcm(part.data(), part.size()) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> ogg = pestrol::fuzz::WithOggChecksums(data, size);
    auto source = pestrol::CSoundSource::OpenMemory(ogg.data(), ogg.size());
    if (!source)
        return 0;
    static std::vector<std::uint8_t> part(kPart);
    ReadAll(*source, part);
    if (source->Rewind())
        source->ReadPcm(part.data(), part.size());
    return 0;
}
