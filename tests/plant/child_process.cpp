// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/child_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tavro::testing {

// Runs a program by fork and exec, with its output appended to a log file that log() reads back
// whole. The shared state is pid_: positive from a successful fork until the child is reaped, -1
// otherwise. running(), wait() and kill() reap and reset it, so no signal goes to a process id the
// system may have given to another process.
ChildProcess::ChildProcess(QString program, QStringList arguments, QString logFile)
    : program_(std::move(program)), arguments_(std::move(arguments)), logFile_(std::move(logFile))
{
}

ChildProcess::~ChildProcess() { stop(2000); }

bool ChildProcess::start()
{
    // The argument list is built before the fork because allocating memory is not
    // async-signal-safe. argv points into args, which has to stay alive and unchanged until exec.
    std::vector<QByteArray> args{program_.toLocal8Bit()};
    for (const QString& a : arguments_)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray log = logFile_.toLocal8Bit();
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. A test that dies takes its broker and
        // gateway with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; the changed
        // parent id shows it.
        if (::getppid() != parent)
            ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // True means that the fork worked; a failed exec shows later as exit status 127.
    pid_ = pid;
    return true;
}

bool ChildProcess::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

int ChildProcess::wait(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal gives 128 plus its number, so SIGTERM (15) gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (clock.elapsed() > timeoutMs) {
            kill();
            return -1;
        }
        QThread::msleep(10);
    }
    return -1;
}

void ChildProcess::stop(int timeoutMs)
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    wait(timeoutMs);
}

void ChildProcess::signal(int number)
{
    if (pid_ > 0)
        ::kill(pid_, number);
}

void ChildProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

QString ChildProcess::log() const
{
    QFile f(logFile_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace tavro::testing
