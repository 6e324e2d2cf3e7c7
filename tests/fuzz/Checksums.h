#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pestrol::fuzz {

// PNG chunks and Ogg pages carry checksums that a mutated input almost never matches, and
// the libraries are not instrumented for coverage, so the fuzzer could not learn to mend
// them: the harnesses mend them before decoding, and the mutations reach the decoders.
// Damaged checksums themselves are covered by the decoders' own tests.

// Each whole chunk after the signature gets the CRC of its type and data.
std::vector<std::uint8_t> WithPngChecksums(const std::uint8_t* data, std::size_t size);
// Each whole page, found by its capture pattern, gets the checksum of its header and body.
std::vector<std::uint8_t> WithOggChecksums(const std::uint8_t* data, std::size_t size);
// Each whole frame of a pending-rows file, found by its magic word and a length that reads,
// gets the CRC-32 of its payload.
std::vector<std::uint8_t> WithPendingChecksums(const std::uint8_t* data, std::size_t size);

} // namespace pestrol::fuzz
