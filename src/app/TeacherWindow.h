#pragma once

// The teacher's class overview in a window: the lesson of today as it goes, the other pages
// over the whole report (or the period asked for), read again every few seconds when a
// report or a pending-rows file changed. It never writes anything.

#include "app/CommandLine.h"

#include <ostream>

namespace pestrol {

// Runs until the window is closed; the exit code, with the reason on `err`.
int RunTeacherWindow(const CommandLine& line, std::ostream& err);

}  // namespace pestrol
