// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/process/process_launcher.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program, collects its standard output through a pipe and waits for its end, all inside
// the one blocking call run(). A single deadline, fixed just after the start, covers both the
// reading and the waiting; a program that passes it is killed and reaped. Finished is filled in
// along the way, so an early return hands back what is known by then.
extern char** environ;

namespace tavro::process {

namespace {

// Closes a descriptor when it goes.
struct Descriptor {
    // -1 means nothing is held. A copy would close the same number twice, so each descriptor
    // belongs in one object.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

Finished run(const Launch& launch)
{
    Finished f;
    int pipeFds[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; the copy
    // dup2 makes for the child lacks the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        f.why = QStringLiteral("cannot make a pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return f;
    }
    Descriptor readEnd{pipeFds[0]}, writeEnd{pipeFds[1]};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order added, so the copies must come before
    // closefrom closes their originals.
    if (launch.input >= 0)
        posix_spawn_file_actions_adddup2(&actions, launch.input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of the caller's reaches the child: not a socket (a broker's, a web engine's)
    // that was opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The child starts with the default signal handling and mask, whatever the host set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string program = QFile::encodeName(launch.program).toStdString();
    std::vector<std::string> texts{program};
    for (const QString& a : launch.arguments)
        texts.push_back(a.toLocal8Bit().toStdString());
    std::vector<char*> argv;
    // argv points into the strings of texts, which must stay unchanged until the spawn.
    for (std::string& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process holds a write end, read() cannot report the end of the output. The -1
    // stops the destructor closing it again.
    close(writeEnd.fd);
    writeEnd.fd = -1;
    if (spawned != 0) {
        f.why = QStringLiteral("cannot start %1: %2").arg(launch.program, QString::fromLocal8Bit(std::strerror(spawned)));
        return f;
    }
    f.started = true;

    const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
    char chunk[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond rounds down to 0 and counts as overdue, so poll() never gets a
        // negative timeout, which would wait without limit.
        if (left.count() <= 0) {
            f.overdue = true;
            break;
        }
        pollfd ready{readEnd.fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            f.overdue = polled == 0;
            break;
        }
        const ssize_t got = read(readEnd.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Reading goes on when room is 0, or the program would block on a full pipe. With 1048576
        // allowed and 1046528 kept, a chunk of 4096 adds 2048 bytes.
        const qsizetype room = launch.largestOutput - f.output.size();
        f.output.append(chunk, std::min<qsizetype>(room, got));
    }
    // A program that closed its output may still run: it gets what is left of its time.
    int status = 0;
    while (!f.overdue) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        // The status is gone, for instance because the host reaped the child: exitCode stays -1,
        // so succeeded() is false.
        if (ended < 0 && errno != EINTR) {
            f.why = QStringLiteral("lost %1: %2").arg(launch.program, QString::fromLocal8Bit(std::strerror(errno)));
            return f;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            f.overdue = true;
        else
            usleep(2000);
    }
    // The child is not reaped yet, so the number is still its own; the blocking wait leaves no
    // zombie.
    if (f.overdue) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (WIFEXITED(status))
        f.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        f.signal = WTERMSIG(status);
    return f;
}

}  // namespace tavro::process
