// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace tavro::panel {

// --check, --list-topics and --atlas belong to tavro-check, a program of its own beside
// tavro-panel that links the system's code directly. When the command line asks for one of
// them, this runs tavro-check with the same arguments in place of this process and returns
// only when it cannot (with the exit code 1 and a message); otherwise it returns -1.
int runInstallationTool(int argc, char** argv);

}  // namespace tavro::panel
