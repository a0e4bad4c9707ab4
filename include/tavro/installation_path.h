// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The answer a host's application service gives to Path: the file a name of the panel's HMI
// installation stands for. The controls ask by names as the panel's Windows HMI writes them,
// relative to the installation, with backslashes and in any letter case
// ("program\HelpText.mdb", "Tavro\Tavro.ini", "Program\Help\M1\Alarms\English\7.htm", "." for
// the installation itself). Joining the folder and the name as they come finds no database on
// Linux; this does what tavro-panel does. Part of the host helper (Tavro::ClassRegistry).

#include <optional>
#include <string>

namespace tavro::com {

// The full path of relativeName in the installation folder root: each "\" a "/", each level
// matched without regard to letter case where the exact name is missing; a name that does not
// exist is answered all the same (the control checks it). Null for a name that would leave the
// folder (absolute, a drive letter, "..", a control character), with *problem (when not null)
// saying which. Texts in the system's 8-bit encoding.
std::optional<std::string> installationPath(const std::string& root, const std::string& relativeName,
                                            std::string* problem = nullptr);

}  // namespace tavro::com
