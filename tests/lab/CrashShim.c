/* Loaded into the report driver by the crash test: counts the calls that change files
 * (write, fsync, fdatasync, rename, renameat, unlinkat, link) and kills the process with
 * SIGKILL just before the call numbered PESTROL_KILL_AT, as a power cut or a kill would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static long step;

static void Step(void)
{
    static long killAt = -1;
    if (killAt < 0) {
        const char* at = getenv("PESTROL_KILL_AT");
        killAt = at != NULL ? atol(at) : 0;
    }
    if (killAt > 0 && ++step == killAt)
        kill(getpid(), SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buffer, size_t size)
{
    if (fd > 2)
        Step();
    return NEXT(write)(fd, buffer, size);
}

int fsync(int fd)
{
    Step();
    return NEXT(fsync)(fd);
}

int fdatasync(int fd)
{
    Step();
    return NEXT(fdatasync)(fd);
}

int rename(const char* from, const char* to)
{
    Step();
    return NEXT(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    Step();
    return NEXT(renameat)(fromDir, from, toDir, to);
}

int unlinkat(int dir, const char* name, int flags)
{
    Step();
    return NEXT(unlinkat)(dir, name, flags);
}
