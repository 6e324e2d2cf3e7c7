#pragma once

#include <string_view>

namespace pestrol {

// Writes a trace to stderr while PESTROL_DEBUG is set in the environment (to anything but
// empty or "0"); otherwise does nothing. There is no log file.
void DebugTrace(std::wstring_view text);

bool DebugTracesEnabled();

// Traces "start-up: <phase> <ms>" with the milliseconds since the program's static data was
// set up (just after the system loader), so each phase of start-up can be told apart.
void TraceStartPhase(const char* phase);

}  // namespace pestrol
