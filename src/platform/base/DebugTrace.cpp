/*
 * Writes traces to stderr only when an environment variable, read once, allows it.
 */
#include "platform/base/DebugTrace.h"

#include "platform/base/Utf8.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pestrol {

namespace {
// Set during static initialization, so start-up times count from then.
const auto g_programStart = std::chrono::steady_clock::now();
}

bool DebugTracesEnabled()
{
    // Read on the first call only; later changes to the environment are ignored.
    static const bool enabled = [] {
        const char* value = std::getenv("PESTROL_DEBUG");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void DebugTrace(std::wstring_view text)
{
    if (!DebugTracesEnabled())
        return;
    const std::string bytes = ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    // Flushed at once so a trace shows even if the program dies right after.
    std::fflush(stderr);
}

void TraceStartPhase(const char* phase)
{
    if (!DebugTracesEnabled())
        return;
    const std::chrono::duration<double, std::milli> since
        = std::chrono::steady_clock::now() - g_programStart;
    std::fprintf(stderr, "start-up: %s %.1f\n", phase, since.count());
}

}  // namespace pestrol
