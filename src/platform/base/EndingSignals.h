#pragma once

namespace pestrol {

// A logout hangs up the session's programs with SIGHUP: from now on it ends the program as
// SIGTERM does (the window's loop takes that as a close), so the pupil's rows are saved.
// Called once the main window exists.
void EndOnHangUp();

}  // namespace pestrol
