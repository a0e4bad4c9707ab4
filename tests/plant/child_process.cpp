#include "tavro/plant/child_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace tavro::testing {

ChildProcess::ChildProcess(QString program, QStringList arguments, QString logFile)
    : program_(std::move(program)), arguments_(std::move(arguments)), logFile_(std::move(logFile))
{
}

ChildProcess::~ChildProcess() { stop(2000); }

bool ChildProcess::start()
{
    std::vector<QByteArray> args{program_.toLocal8Bit()};
    for (const QString& a : arguments_)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    const QByteArray log = logFile_.toLocal8Bit();
    posix_spawn_file_actions_addopen(&files, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const int rc = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        pid_ = -1;
    return rc == 0;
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
