// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace tavro {

// Names the calling thread as the system's tools show it (top -H, ps -L, gdb, perf): at most 15
// characters, the rest cut.
inline void nameThisThread(const char* name)
{
    char cut[16] = {};
    std::memcpy(cut, name, std::min(std::strlen(name), sizeof cut - 1));
    pthread_setname_np(pthread_self(), cut);
}

}  // namespace tavro
