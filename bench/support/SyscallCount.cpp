/*
 * Runs strace as a child process on the constructing thread and turns its summary table into a map
 * from call name to count. The constructor waits until strace says it is attached or gives up;
 * finish() interrupts it, reaps it and parses the file it wrote. The tracer's process id is the
 * shared state: it is positive only while a tracer is attached, so a second finish(), or the
 * destructor's after an explicit one, returns an empty map.
 */
#include "SyscallCount.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qv::bench {

long totalOf(const SyscallCounts& counts)
{
    long total = 0;
    for (const auto& [name, calls] : counts) {
        total += calls;
    }
    return total;
}

SyscallCount::SyscallCount()
{
    char pattern[] = "/tmp/syscalls-XXXXXX";
    const int file = ::mkstemp(pattern);
    if (file < 0) {
        return;
    }
    ::close(file);
    m_output = pattern;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return;
    }
    // The kernel's thread id, not the process id: -p takes either, and without -f strace follows
    // just the thread named.
    const std::string thread = std::to_string(::syscall(SYS_gettid));
    std::vector<std::string> words{"strace", "-c", "-o", m_output, "-p", thread};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec, so strace keeps only this copy as its stderr. The parent
    // closes its own write end too, or read() would never see the end when strace exits early.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    pid_t tracer = -1;
    const int spawned = ::posix_spawnp(&tracer, "strace", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return;
    }
    m_tracer = tracer;
    // strace says "Process N attached" once it traces this thread.
    std::string said;
    char buffer[256];
    // The message may arrive in pieces, so the text is gathered and searched whole; a read of 0
    // means strace has exited.
    for (ssize_t n; said.find("attached") == std::string::npos &&
                    (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            said.append(buffer, size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    if (said.find("attached") == std::string::npos) {
        std::fprintf(stderr, "strace did not attach: %s\n", said.c_str());
        ::kill(m_tracer, SIGKILL);
        ::waitpid(m_tracer, nullptr, 0);
        m_tracer = -1;
    }
}

SyscallCount::~SyscallCount()
{
    finish();
    if (!m_output.empty()) {
        ::unlink(m_output.c_str());
    }
}

SyscallCounts SyscallCount::finish()
{
    SyscallCounts counts;
    if (m_tracer <= 0) {
        return counts;
    }
    ::kill(m_tracer, SIGINT);
    ::waitpid(m_tracer, nullptr, 0);
    m_tracer = -1;
    // Rows: "% time  seconds  usecs/call  calls  [errors]  syscall"; calls is
    // the fourth column, the name the last.
    std::ifstream table(m_output);
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::vector<std::string> columns;
        for (std::string word; words >> word;) {
            columns.push_back(word);
        }
        // A row "0.00 0.000000 0 12 read" adds 12 to "read". An errors column comes after the
        // calls, so index 3 holds for six columns too; the rule of dashes fails the digit test.
        if (columns.size() < 5 || columns.back() == "total" || columns.back() == "syscall" ||
            columns[3].find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        counts[columns.back()] += std::atol(columns[3].c_str());
    }
    return counts;
}

} // namespace qv::bench
