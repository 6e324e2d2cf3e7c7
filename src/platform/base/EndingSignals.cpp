/*
 * Installs a SIGHUP handler that sends the process SIGTERM, so hang-ups take the same path as
 * SIGTERM.
 */
#include "platform/base/EndingSignals.h"

#include <csignal>
#include <unistd.h>

namespace pestrol {

namespace {

void OnHangUp(int)
{
    ::kill(::getpid(), SIGTERM);
}

}  // namespace

void EndOnHangUp()
{
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace pestrol
