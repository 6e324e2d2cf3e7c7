#include "report/ReportFile.h"
#include "report/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace pestrol {
namespace {

void Interrupt(int) {}

// A signal without SA_RESTART makes a blocked read or write return early, with what it has
// moved so far or with EINTR. Runs the two ends of a pipe, one slow, the other interrupted
// all the while; whichever gives up first closes its end, so that a failure ends the test.
class InterruptedPipe : public testing::Test {
protected:
    void SetUp() override
    {
        struct sigaction action {};
        action.sa_handler = Interrupt;
        ASSERT_EQ(::sigaction(SIGUSR1, &action, &m_previousUser), 0);
        action.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGPIPE, &action, &m_previousPipe), 0);
        ASSERT_EQ(::pipe(m_ends), 0);
        m_sent.resize(1 << 20);
        for (std::size_t i = 0; i < m_sent.size(); ++i)
            m_sent[i] = static_cast<char>(i * 7 + i / 4096);
    }

    void TearDown() override
    {
        ::sigaction(SIGUSR1, &m_previousUser, nullptr);
        ::sigaction(SIGPIPE, &m_previousPipe, nullptr);
    }

    void Run(const std::function<void(int)>& interrupted, const std::function<void(int)>& slow, bool interruptedReads)
    {
        const int own = m_ends[interruptedReads ? 0 : 1];
        const int other = m_ends[interruptedReads ? 1 : 0];
        std::atomic<bool> done { false };
        std::thread thread([&] {
            interrupted(own);
            ::close(own);
            done = true;
        });
        std::thread slowThread([&] {
            slow(other);
            ::close(other);
        });
        while (!done) {
            ::pthread_kill(thread.native_handle(), SIGUSR1);
            ::usleep(100);
        }
        thread.join();
        slowThread.join();
    }

    // 4 KB at a time with a pause between.
    void WriteSlowly(int fd)
    {
        for (std::size_t at = 0; at < m_sent.size() && ::write(fd, m_sent.data() + at, 4096) == 4096; at += 4096)
            ::usleep(200);
    }

    static std::string ReadSlowly(int fd)
    {
        std::string received;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0; ::usleep(200))
            received.append(buffer, static_cast<std::size_t>(n));
        return received;
    }

    int m_ends[2] = { -1, -1 };
    std::string m_sent;
    struct sigaction m_previousUser {};
    struct sigaction m_previousPipe {};
};

TEST_F(InterruptedPipe, ReadAllGoesOnAndReadsEveryByte)
{
    std::string received;
    bool read = false;
    Run([&](int fd) { read = ReadAll(fd, 64 << 20, received); }, [&](int fd) { WriteSlowly(fd); }, true);
    EXPECT_TRUE(read);
    EXPECT_TRUE(received == m_sent) << received.size() << " of " << m_sent.size() << " bytes";
}

TEST_F(InterruptedPipe, WriteAllGoesOnAndWritesEveryByte)
{
    std::string received;
    bool written = false;
    Run([&](int fd) { written = WriteAll(fd, m_sent); }, [&](int fd) { received = ReadSlowly(fd); }, false);
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == m_sent) << received.size() << " of " << m_sent.size() << " bytes";
}

// Past its limit a file is not read: the reader says so instead of taking a part of it.
TEST(ReportFile, ReadAllRefusesAFileLargerThanItsLimit)
{
    test::TempFolder folder;
    test::WriteBytes(folder / "big", std::string(1000, 'x'));
    const FileDescriptor file(OpenRegularAt(AT_FDCWD, folder / "big", O_RDONLY, false));
    std::string bytes;
    EXPECT_FALSE(ReadAll(file.Get(), 999, bytes));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_TRUE(ReadAll(file.Get(), 1000, bytes));
}

}  // namespace
}  // namespace pestrol
