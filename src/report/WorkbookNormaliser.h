#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pestrol {

// The library holds about twelve bytes for each byte of a file it reads: a class's year
// report saved again in UTF-16 (21 MB) fits with room to spare, and no planted file costs
// a pupil's program more than the largest report the scan takes.
constexpr std::size_t kMaxNormalisedBytes = 32u << 20;

// A report file the scan refuses may still be a workbook as another program writes it: in
// another encoding, with a document type declaration, with CDATA where we write text. The
// XML library reads it, without reaching for external DTDs or entities, expanding entities
// without limit or taking elements nested deeper than any report (it is untrusted input),
// and writes it out in UTF-8 as the scan takes it. The one place the library is used.
// Nullopt, with the reason, when it does not parse, its root is not Workbook, or it is larger
// than kMaxNormalisedBytes.
std::optional<std::string> NormalisedWorkbook(std::string_view bytes, const std::string& name, std::string& error);

}  // namespace pestrol
