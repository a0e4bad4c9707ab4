// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// What the sanitizers are told in a host's process, which runs the system's libraries as well:
// Qt WebEngine frees with sizes of its own allocator, and the web engine, GLib, PulseAudio (Qt
// Multimedia), fontconfig and udev keep allocations until the process ends, as does a plugin
// of theirs that formatted a text before it was unloaded. ASAN_OPTIONS and LSAN_OPTIONS still
// come after these.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libpulse.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n"
           "leak:__vasprintf_internal\n";
}
