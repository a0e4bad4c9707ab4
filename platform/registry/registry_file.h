// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavro::registry {

// A registry file in the text format of registry exports, so that people and other tools can
// read it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//   @="/usr/lib/tavro/Tavro.so"
//   "ThreadingModel"="Apartment"
//   "Flags"=dword:00000002
//
// UTF-8; "@" is a key's default value; texts escape "\" and '"' with "\". Key paths match
// without regard to case. Everything the file holds, comments and value kinds this class does
// not read included, is written back as it was.
class RegistryFile {
public:
    // An empty registry.
    RegistryFile() = default;

    // Reads a file; a missing file is an empty registry. Null and the reason (naming the file
    // and line) for a file that is not in the format.
    static std::optional<RegistryFile> load(const QString& path, QString* problem);
    static std::optional<RegistryFile> parse(const QByteArray& text, const QString& name, QString* problem);
    QByteArray text() const;
    // Writes a temporary file beside the target and renames it over the target, so that a
    // failure leaves the file as it was. False and the reason when it cannot.
    bool save(const QString& path, QString* problem) const;

    bool hasKey(const QString& key) const;
    // The text of a value ("" names the default value), or null when the key or value is
    // missing or is not a text.
    std::optional<QString> string(const QString& key, const QString& name) const;
    // Creates the key (and no parents: registry exports list every key they fill) as needed.
    void setString(const QString& key, const QString& name, const QString& value);
    void setDword(const QString& key, const QString& name, std::uint32_t value);
    // Makes the key exist without values.
    void addKey(const QString& key);
    void removeValue(const QString& key, const QString& name);
    // Removes the key when it has no values and no key lies below it. True when removed.
    bool removeKeyIfEmpty(const QString& key);

private:
    struct Line {
        QString name;  // "" for "@", or a comment/blank line when comment is set
        QString rawValue;  // what follows "=", as written
        bool comment = false;
    };
    struct Key {
        QString path;
        std::vector<Line> lines;
    };
    Key* find(const QString& key);
    const Key* find(const QString& key) const;
    Key& ensure(const QString& key);
    void setRaw(const QString& key, const QString& name, const QString& raw);

    std::vector<Line> preamble_;  // comments before the first key
    std::vector<Key> keys_;
};

// Where the class registry lies. The user's file follows the XDG base-directory rules
// ($XDG_DATA_HOME/tavro/classes.reg, else ~/.local/share/tavro/classes.reg); the system's lies
// in the installation prefix's state folder; the build tree's at the top of the build tree.
QString userRegistryPath();
QString systemRegistryPath();
QString buildRegistryPath();
// The file registration writes and lookups read before the system's: the one TAVRO_REGISTRY
// names; else the build tree's for a program that runs where the build tree made it, or for a
// module registering itself from there (moduleFile, its own file): a build tree works as
// built, and an installed program reads the user's; else the user's.
QString registrationPath(const QString& moduleFile = QString());

// True when the real path of file lies in a folder that the build in buildTree builds into:
// one of its folders holding CMakeFiles, and not within another build tree inside it. A
// program installed into the build tree (a staging folder) is an installed program.
bool liesInBuildTree(const QString& file, const QString& buildTree);

}  // namespace tavro::registry
