// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// An SMS command for the tests: writes what it was started with into the file its first
// argument names, one item a line: "fd N" for each open descriptor, "blocked N" for each blocked
// signal, "ignored N" for each ignored one, "arg TEXT" for each further argument. Exits with the
// code the environment's PROBE_EXIT gives, else 0.
#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 64;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 73;
    const int own = fileno(out);
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return 71;
    while (const dirent* e = readdir(fds)) {
        if (e->d_name[0] == '.')
            continue;
        const int fd = std::atoi(e->d_name);
        if (fd != own && fd != dirfd(fds))
            std::fprintf(out, "fd %d\n", fd);
    }
    closedir(fds);
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&blocked, s) == 1)
            std::fprintf(out, "blocked %d\n", s);
        struct sigaction action {};
        if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::fprintf(out, "ignored %d\n", s);
    }
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "arg %s\n", argv[i]);
    std::fclose(out);
    const char* code = std::getenv("PROBE_EXIT");
    return code ? std::atoi(code) : 0;
}
