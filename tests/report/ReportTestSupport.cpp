/*
 * Helpers for the report tests: temporary folders, scoped environment variables, raw file bytes,
 * and reading a saved workbook back through the XML library as rows of cell texts. SavedAsUtf16
 * re-encodes a report's text the way an editor would. RunInChild forks, runs a function in the
 * child and waits for its exit status under a two-minute deadline. RunUnprivileged wraps it and
 * drops root first, so that folder permissions take effect.
 */
#include "report/ReportTestSupport.h"

#include "report/XmlLibrary.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pestrol::test {

namespace fs = std::filesystem;
using namespace xercesc;

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, so the pattern must be a
    // writable buffer.
    std::string pattern = (fs::temp_directory_path() / "pestrol-report-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // Owner rights are added to the top folder before removal; with error codes, neither call
    // throws from the destructor.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(m_path, error);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
    : m_name(name)
{
    const char* old = std::getenv(name);
    // Whether the variable existed is kept apart from its value, so a variable set to an empty
    // string is restored as set, not unset.
    m_had = old != nullptr;
    m_old = m_had ? old : "";
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Sorted, because directory order is unspecified and callers compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// ThreadSanitizer keeps a thread of its own once any other has started, and forks safely beside it.
#if defined(__has_feature)
constexpr std::size_t kOwnThreads = __has_feature(thread_sanitizer) ? 2 : 1;
#elif defined(__SANITIZE_THREAD__)
constexpr std::size_t kOwnThreads = 2;
#else
constexpr std::size_t kOwnThreads = 1;
#endif

namespace {

std::vector<DOMElement*> Children(DOMElement* parent, std::u16string_view name)
{
    std::vector<DOMElement*> found;
    for (DOMElement* e = parent->getFirstElementChild(); e; e = e->getNextElementSibling()) {
        if (name == e->getTagName())
            found.push_back(e);
    }
    return found;
}

// Rows of every Table in the sheet are joined in order; a Row with no Cell gives an empty row,
// which is how a blank separator line reads back.
Rows TableRows(DOMElement* sheet)
{
    Rows rows;
    for (DOMElement* table : Children(sheet, u"Table")) {
        for (DOMElement* row : Children(table, u"Row")) {
            std::vector<std::wstring> cells;
            for (DOMElement* cell : Children(row, u"Cell"))
                cells.push_back(FromXml(cell->getTextContent()));
            rows.push_back(cells);
        }
    }
    return rows;
}

}  // namespace

std::map<std::wstring, Rows> SheetRows(const std::string& path)
{
    // Declared before the document, so it is destroyed after it.
    const XmlLibrary library;
    const XmlDocument document = ParsedByTheLibrary(ReadBytes(path));
    std::map<std::wstring, Rows> sheets;
    if (document == nullptr)
        return sheets;
    DOMElement* root = document->getDocumentElement();
    // A root other than Workbook gives an empty map; two worksheets with the same name keep the
    // later one's rows.
    if (std::u16string_view(u"Workbook") == root->getTagName()) {
        for (DOMElement* sheet : Children(root, u"Worksheet"))
            sheets[FromXml(sheet->getAttribute(u"ss:Name"))] = TableRows(sheet);
    }
    return sheets;
}

std::string SavedAsUtf16(std::string text)
{
    // Only the first "UTF-8" is changed, which is the declaration's when it comes first.
    if (const std::size_t at = text.find("UTF-8"); at != std::string::npos)
        text.replace(at, 5, "UTF-16");
    // Little-endian byte-order mark; each character then follows as two bytes, low byte first, so
    // 'A' (0x41) becomes 41 00.
    std::string utf16 = "\xFF\xFE";
    utf16.reserve(2 * text.size() + 2);
    for (const wchar_t c : FromUtf8(text))
        utf16 += { static_cast<char>(c & 0xFF), static_cast<char>(c >> 8) };
    return utf16;
}

namespace {

// The names of this process's threads.
std::vector<std::string> Threads()
{
    std::vector<std::string> names;
    std::error_code error;
    // Each entry under /proc/self/task is one thread of this process and its comm file holds the
    // name; on error the list is empty and the fork goes ahead.
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names.push_back(name);
    }
    return names;
}

}  // namespace

int RunInChild(const std::function<int()>& body)
{
    // A child forked beside other threads gets none of them, yet may find a lock one of them
    // held at the fork (in the C library, in libstdc++, in SDL) held for ever.
    if (const std::vector<std::string> threads = Threads(); threads.size() > kOwnThreads) {
        std::string names;
        for (const std::string& name : threads)
            names += " " + name;
        ADD_FAILURE() << "a child is forked from " << threads.size() << " threads (" << names
                      << " ); end them first";
        return -1;
    }
    // If fork fails, child is -1: the wait loop is skipped and ended stays 0, so -1 is returned.
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing may unwind into the test runner of the child.
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(98);
        }
    }
    // A child that hangs fails its test instead of holding the whole run.
    constexpr auto kHang = std::chrono::minutes(2);
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    int status = 0;
    pid_t ended = 0;
    // Polls every 5 ms with WNOHANG instead of blocking, so the deadline can be checked between
    // polls.
    while (child > 0 && (ended = ::waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end within two minutes";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only a normal exit passes on its status, cut by the system to its low 8 bits; a child ended
    // by a signal answers -1.
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunUnprivileged(const std::function<int()>& body)
{
    return RunInChild([&] {
        constexpr uid_t kNobody = 65534;
        // The group is changed before the user, as after setuid the process may no longer call
        // setgid; 99 tells the caller the switch failed.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return 99;
        return body();
    });
}

}  // namespace pestrol::test
