// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The class registry as a host reads it: which class a ProgID names and which module file
// serves it, and an object of that class made through the module's class factory, the way
// COM's CoCreateInstance does for an in-process server.
//
// The registry is two files in the text format of registry exports. Lookups read the first
// and then the system's: the first is the file TAVRO_REGISTRY names; else, for a program or a
// module that runs where its build tree made it, that build's own registry; else the user's,
// $XDG_DATA_HOME/tavro/classes.reg (~/.local/share/tavro/classes.reg). Registration writes the
// first. An installed program therefore reads the user's and the system's registry, and a
// program run from a build tree the module that build registered.
//
// Names, file names and the texts of problems are in the system's 8-bit encoding, as the file
// system and the loader take them.

#include "tavro/com.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavro::com {

// The file registration writes and lookups read first.
std::string registrationFile();
// The system's file, which lookups read after it: <prefix>/var/lib/tavro/classes.reg of the
// installation.
std::string systemRegistryFile();

struct RegisteredClass {
    CLSID clsid;
    std::string module;  // its in-process server (InprocServer32), a module file
};

// The class of a ProgID ("Tavro.Help") or of a class id ("{5A345E6A-...}") with its module,
// from the first of the two files that has it. Null when neither has it or its class id is
// none, with *problem (when not null) saying so and naming both files, and a damaged file,
// which counts as empty. Null too when the module it names is not an absolute path, or names
// something other than a regular file, a file writable by its group or by others, or one owned
// by neither root nor the user running: *problem names the module, the registry file and why.
std::optional<RegisteredClass> findClass(std::string_view progIdOrClsid, std::string* problem);

// A new object of a registered class, asked for riid: the class found with findClass, its
// module loaded with loadModule (tavro/loaded_module.h), the object made by the module's class
// factory. S_OK and the caller's reference in *object; else *object is null, *problem (when not
// null) says what failed, naming the ProgID, the registry files or the module, and the result
// is REGDB_E_CLASSNOTREG for a class that is not registered, CO_E_DLLNOTFOUND for a module
// findClass refuses, loadModule's for a module that cannot be loaded, or the module's own.
HRESULT createInstance(std::string_view progIdOrClsid, REFIID riid, void** object, std::string* problem) noexcept;

// A new object of a class that the module of a registered class serves without registering it
// (CLSID_TavroInstallationTexts, tavro/installation_texts.h), made as createInstance makes one:
// the module of progIdOrClsid, its class factory for *served. With served null, createInstance.
HRESULT createModuleObject(std::string_view progIdOrClsid, const CLSID* served, REFIID riid, void** object,
                           std::string* problem) noexcept;

}  // namespace tavro::com
