// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/program/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

// Starts a program in a child process with an environment put together by hand, gathers its
// standard output and standard error through two pipes until both are closed or the time is up,
// then reaps it and reports how it ended. The argument and environment strings are complete before
// the fork, so the child has only to redirect its outputs and call execve. Runs share one
// configuration folder, made when the first environment is built.
extern char** environ;

namespace program {
namespace {

// Where every run of this test process keeps its settings, so that no test
// reads or writes the person's own; removed when the process ends.
class PrivateConfigurationHome {
public:
    PrivateConfigurationHome()
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array. If it
        // fails, m_path stays empty and the destructor removes nothing.
        char pattern[] = "/tmp/solmira-config-XXXXXX";
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~PrivateConfigurationHome()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::vector<std::string> environmentFor(const Environment& environment)
{
    // Made on the first call and kept until the process exits, so what one run stores there is
    // still there for the next.
    static PrivateConfigurationHome configurationHome;
    std::vector<std::string> entries;
    if (!environment.set.count("XDG_CONFIG_HOME"))
        entries.push_back("XDG_CONFIG_HOME=" + configurationHome.path());
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        // Names in `set` are dropped here and added after the loop, which leaves one entry per
        // name: an inherited DISPLAY=:0 gives way to a `set` value of :31987. A name in both
        // `unset` and `set` ends up set.
        bool dropped = environment.set.count(name) > 0 || name == "XDG_CONFIG_HOME";
        for (const std::string& unset : environment.unset)
            dropped = dropped || name == unset;
        if (!dropped)
            entries.push_back(text);
    }
    for (const auto& [name, value] : environment.set)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    // The pointers lead into the caller's strings, which must stay alive and unchanged until
    // execve; the null at the end is how execve finds the end of the array.
    for (std::string& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}

Environment withoutDisplay()
{
    return { { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET" }, {} };
}

Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const Environment& environment, double seconds)
{
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environmentFor(environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envpPointers = pointers(envp);

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execve(program.c_str(), argvPointers.data(), envpPointers.data());
        // Reached only when execve fails. _exit skips the static destructors, which in this copy
        // of the process would remove the configuration folder the parent still uses.
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of that stream and the
    // loop would run on to the deadline.
    close(out[1]);
    close(err[1]);

    Finished finished;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd streams[] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    std::string* texts[] = { &finished.out, &finished.err };
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            finished.timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(streams, 2, static_cast<int>(left.count())) < 0)
            break;
        for (int index = 0; index < 2; ++index) {
            // A closed stream has descriptor -1, which poll passes over. POLLHUP can arrive
            // without POLLIN; the read then returns 0 and the stream is closed.
            if (streams[index].fd < 0 || !(streams[index].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t got = read(streams[index].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[index]->append(buffer, static_cast<size_t>(got));
            } else {
                close(streams[index].fd);
                streams[index].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0)
            close(stream.fd);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        finished.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        finished.signal = WTERMSIG(status);
    return finished;
}

}
