/*
 * Rewrites the checksums of a fuzz input so that mutated PNG chunks, Ogg pages and pending-rows
 * frames pass their checksum checks. Each function copies the input and overwrites only the
 * checksum fields of structures whose declared length fits inside the buffer; every other byte is
 * left as it was. The PNG pass walks the chunks one after another from the end of the 8-byte
 * signature and stops at the first chunk that does not fit. The Ogg and pending passes test every
 * offset for a magic word and, after a whole structure, jump past it.
 */
#include "Checksums.h"

#include <ogg/ogg.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace pestrol::fuzz {

namespace {

constexpr std::size_t kPngSignature = 8;
constexpr std::size_t kOggHeader = 27;
// The header is a 4-byte magic word, the payload length in 8 hex digits, then the CRC in 8 hex
// digits, which starts at offset 12.
constexpr std::size_t kPendingHeader = 4 + 8 + 8;

std::uint32_t BigEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The length of the page at `at`, or 0 when no whole page starts there.
std::size_t OggPageLength(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // This needs at <= size, or the subtraction wraps; the caller only passes at < size.
    if (bytes.size() - at < kOggHeader || std::memcmp(&bytes[at], "OggS", 4) != 0)
        return 0;
    // Byte 26 is the segment count, and that many lacing bytes follow the 27-byte header. The body
    // length is their sum.
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at < kOggHeader + segments)
        return 0;
    std::size_t length = kOggHeader + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += bytes[at + kOggHeader + i];
    return length <= bytes.size() - at ? length : 0;
}

// The payload length in a pending frame's header at `at`, when eight hexadecimal digits say it.
std::optional<std::size_t> PendingLength(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (bytes.size() - at < kPendingHeader || std::memcmp(&bytes[at], "PRW1", 4) != 0)
        return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = at + 4; i < at + 12; ++i) {
        const int c = bytes[i];
        // Only lowercase hex digits are accepted, the same form that WithPendingChecksums writes.
        // An uppercase digit gives no length.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        length = length * 16 + static_cast<std::size_t>(digit);
    }
    return length;
}

} // namespace

std::vector<std::uint8_t> WithPngChecksums(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    // A chunk takes 12 + length bytes: length, type, data and CRC. For example, a chunk at 8 with
    // length 13 has its CRC at 29, and the next chunk starts at 33.
    for (std::size_t at = kPngSignature; at + 12 <= bytes.size();) {
        const std::uint32_t length = BigEndian(&bytes[at]);
        // This stops at the first chunk whose data and CRC would run past the end, and leaves the
        // rest unchanged.
        if (length > bytes.size() - at - 12)
            break;
        const std::uint8_t* typeAndData = &bytes[at + 4];
        // The CRC covers the type and the data, which is length + 4 bytes from at + 4.
        PutBigEndian(&bytes[at + 8 + length], static_cast<std::uint32_t>(
            crc32(0, typeAndData, static_cast<uInt>(length + 4))));
        at += 12 + std::size_t { length };
    }
    return bytes;
}

std::vector<std::uint8_t> WithOggChecksums(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::size_t length = OggPageLength(bytes, at);
        if (length == 0)
            continue;
        ogg_page page {};
        page.header = &bytes[at];
        page.header_len = static_cast<long>(kOggHeader + bytes[at + 26]);
        page.body = page.header + page.header_len;
        page.body_len = static_cast<long>(length) - page.header_len;
        // libogg computes the page CRC over the header and body and stores it in the header inside
        // bytes.
        ogg_page_checksum_set(&page);
        // The loop's ++at then lands on the first byte after the page.
        at += length - 1;
    }
    return bytes;
}

std::vector<std::uint8_t> WithPendingChecksums(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto length = PendingLength(bytes, at);
        // PendingLength already ensured at least 20 bytes from at, so this subtraction cannot
        // wrap. A frame whose payload runs past the end is skipped, and the scan goes on at the
        // next byte.
        if (!length || *length > bytes.size() - at - kPendingHeader)
            continue;
        const std::uint8_t* payload = &bytes[at + kPendingHeader];
        char crc[9];
        // The buffer holds eight lowercase hex digits plus the terminator, and memcpy copies only
        // the digits.
        std::snprintf(crc, sizeof crc, "%08lx", crc32(0, payload, static_cast<uInt>(*length)));
        std::memcpy(&bytes[at + 12], crc, 8);
        at += kPendingHeader + *length - 1;
    }
    return bytes;
}

} // namespace pestrol::fuzz
