/*
 * Encodes and decodes pending-rows files as framed records. EncodePendingFrame builds each
 * record's payload with Payload and PutField, and wraps one append's records in a frame whose
 * header holds the magic word, the hex length and the CRC-32. DecodePendingFile walks the bytes
 * with FrameAt, which checks the header, the closing newline and the checksum before parsing the
 * records with ParseFrame and ParsePayload. A short frame at the end (IsTornTail) ends decoding
 * quietly. Any other failure marks the file damaged and resumes at the next magic word. The
 * parsers work on string views and answer nullopt for malformed input.
 */
#include "report/PendingFrames.h"

#include "platform/base/Utf8.h"

#include <boost/crc.hpp>

#include <cctype>
#include <charconv>
#include <cstdio>

namespace pestrol {

namespace {

constexpr std::string_view kMagic = "PRW1";
// The magic word, the payload's length and its CRC-32, both as eight hexadecimal digits.
constexpr std::size_t kHeaderSize = 4 + 8 + 8;
// The largest payload length a header may give; a frame claiming more is not read.
constexpr std::size_t kMaxPayload = 64u << 20;

std::uint32_t Crc32(std::string_view bytes)
{
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

std::string Hex8(std::uint32_t value)
{
    char text[9];
    // The buffer holds eight digits and the terminator, and "%08x" zero-pads, so the field is
    // always exactly eight lowercase characters.
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Only lowercase digits are accepted, matching Hex8. Empty text parses as 0, which IsTornTail
// relies on for a bare prefix of the magic word.
std::optional<std::uint32_t> ParseHex8(std::string_view text)
{
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        // Eight digits at most fill 32 bits.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void PutField(std::string& out, std::string_view field)
{
    // "hello" becomes "5:hello".
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// A length, a colon and that many bytes; nullopt when the text does not hold them.
std::optional<std::string_view> TakeField(std::string_view& in)
{
    const auto colon = in.find(':');
    // A colon at 0 gives no length. More than nine digits are refused, so the decimal length
    // always fits a size_t.
    if (colon == std::string_view::npos || colon == 0 || colon > 9)
        return std::nullopt;
    std::size_t length = 0;
    for (char c : in.substr(0, colon)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    // The length must fit in the bytes after the colon. The subtraction cannot wrap because the
    // colon lies inside `in`.
    if (length > in.size() - colon - 1)
        return std::nullopt;
    const std::string_view field = in.substr(colon + 1, length);
    in.remove_prefix(colon + 1 + length);
    return field;
}

std::string Payload(const PendingRecord& record)
{
    std::string out;
    // The fields go in this order: sequence, name and kind, then the three row fields only for
    // "R".
    PutField(out, std::to_string(record.sequence));
    PutField(out, ToUtf8(record.pupilName));
    PutField(out, record.row ? "R" : "E");
    if (record.row) {
        PutField(out, ToUtf8(record.row->label));
        PutField(out, ToUtf8(record.row->value));
        PutField(out, ToUtf8(record.row->type));
    }
    return out;
}

std::optional<PendingRecord> ParsePayload(std::string_view in)
{
    const auto sequence = TakeField(in);
    const auto name = TakeField(in);
    const auto kind = TakeField(in);
    // The sequence must be non-empty and start with a digit.
    if (!sequence || !name || !kind || sequence->empty() || !std::isdigit(static_cast<unsigned char>(sequence->front())))
        return std::nullopt;
    PendingRecord record;
    const auto [end, error] = std::from_chars(sequence->data(), sequence->data() + sequence->size(), record.sequence);
    // The whole field must be digits that fit 64 bits; an overflow gives result_out_of_range.
    if (error != std::errc() || end != sequence->data() + sequence->size())
        return std::nullopt;
    record.pupilName = FromUtf8(*name);
    if (*kind == "E")
        return in.empty() ? std::optional(record) : std::nullopt;
    const auto label = TakeField(in);
    const auto value = TakeField(in);
    const auto type = TakeField(in);
    // A kind other than "R" or "E" is refused, as are trailing bytes.
    if (*kind != "R" || !label || !value || !type || !in.empty())
        return std::nullopt;
    record.row = ReportRow { FromUtf8(*label), FromUtf8(*value), FromUtf8(*type) };
    return record;
}

// The records of a frame's payload, each a field of its own; nullopt when one does not parse.
std::optional<std::vector<PendingRecord>> ParseFrame(std::string_view in)
{
    std::vector<PendingRecord> records;
    while (!in.empty()) {
        // Each record's payload is itself one length-prefixed field of the frame payload.
        const auto field = TakeField(in);
        auto record = field ? ParsePayload(*field) : std::nullopt;
        if (!record)
            return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

// The frame at the start of `bytes` and its whole length, or nullopt when it is not whole.
std::optional<std::pair<std::vector<PendingRecord>, std::size_t>> FrameAt(std::string_view bytes)
{
    if (bytes.size() < kHeaderSize || !bytes.starts_with(kMagic))
        return std::nullopt;
    const auto length = ParseHex8(bytes.substr(4, 8));
    const auto crc = ParseHex8(bytes.substr(12, 8));
    // The +1 is the closing newline. The subtraction cannot wrap after the size check above, and
    // the length is at most kMaxPayload, so adding 1 cannot overflow.
    if (!length || !crc || *length > kMaxPayload || bytes.size() - kHeaderSize < *length + 1)
        return std::nullopt;
    const std::string_view payload = bytes.substr(kHeaderSize, *length);
    // The checksum covers the payload only, not the header.
    if (bytes[kHeaderSize + *length] != '\n' || Crc32(payload) != *crc)
        return std::nullopt;
    auto records = ParseFrame(payload);
    if (!records)
        return std::nullopt;
    // A 30-byte payload consumes 20 + 30 + 1 = 51 bytes.
    return std::pair(std::move(*records), kHeaderSize + *length + 1);
}

// The start of a frame that a crash or a power cut cut short: the rest of the file is less
// than its header or than the length the header gives.
bool IsTornTail(std::string_view rest)
{
    // Shorter than a header, the rest is torn when it starts with a prefix of the magic word
    // followed only by hex digits: "PRW100" is torn, "PRX" is not.
    if (rest.size() < kHeaderSize) {
        const std::string_view magic = rest.substr(0, std::min(rest.size(), kMagic.size()));
        return kMagic.starts_with(magic) && ParseHex8(rest.substr(magic.size()));
    }
    const auto length = ParseHex8(rest.substr(4, 8));
    // With a full header, the rest is torn only when the header is sound but the file ends before
    // the payload and newline do.
    return rest.starts_with(kMagic) && length && *length <= kMaxPayload && rest.size() < kHeaderSize + *length + 1;
}

}  // namespace

std::string EncodePendingFrame(const std::vector<PendingRecord>& records)
{
    std::string payload;
    for (const auto& record : records)
        PutField(payload, Payload(record));
    return std::string(kMagic) + Hex8(static_cast<std::uint32_t>(payload.size()))
        + Hex8(Crc32(payload)) + payload + "\n";
}

std::vector<PendingRecord> FlatRecords(const std::vector<std::vector<PendingRecord>>& frames)
{
    std::vector<PendingRecord> records;
    for (const auto& frame : frames)
        records.insert(records.end(), frame.begin(), frame.end());
    return records;
}

PendingFile DecodePendingFile(std::string_view bytes)
{
    PendingFile file;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (auto found = FrameAt(bytes.substr(at))) {
            file.frames.push_back(std::move(found->first));
            at += found->second;
            continue;
        }
        // A torn tail ends decoding without marking the file damaged.
        if (IsTornTail(bytes.substr(at)))
            break;
        // Damaged here: go on at the next frame that reads back whole.
        file.damaged = true;
        // The search starts one byte on, so the same bad offset is not tried again. A bad frame in
        // the middle costs only the bytes up to the next magic word.
        const auto next = bytes.find(kMagic, at + 1);
        if (next == std::string_view::npos)
            break;
        at = next;
    }
    return file;
}

}  // namespace pestrol
