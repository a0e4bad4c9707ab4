// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/file_class_registry.h"

#include "platform/registry/registry_file.h"
#include "module/module_file.h"
#include "src/shared/logging.h"

#include <QStringList>

#include <algorithm>

namespace tavro::module {

namespace {

// Rewrites the class registry file as a whole for each change: changeRegistry loads it, lets the
// caller's edit work on the loaded copy and saves that to the same path. Adding and removing pass
// only their edit as a lambda, so both share one mapping of failures to HRESULTs. A failed load
// returns before the edit runs, and an edit that throws skips the save.
template <class Edit>
HRESULT changeRegistry(Edit&& edit) noexcept
{
    try {
        const QString path = registry::registrationPath(moduleFilePath());
        QString problem;
        auto file = registry::RegistryFile::load(path, &problem);
        if (!file) {
            qCWarning(lcHmi).noquote() << problem;
            return REGDB_E_DAMAGED;
        }
        edit(*file);
        if (!file->save(path, &problem)) {
            qCWarning(lcHmi).noquote() << problem;
            return SELFREG_E_CLASS;
        }
        return S_OK;
    } catch (const std::exception&) {
        // The callers are noexcept, so an exception that got past here would end the process.
        return SELFREG_E_CLASS;
    }
}

}  // namespace

HRESULT addToClassRegistry(const std::vector<packaging::RegistrationEntry>& entries) noexcept
{
    return changeRegistry([&](registry::RegistryFile& file) {
        for (const auto& e : entries) {
            if (e.value)
                file.setString(e.key, e.name, *e.value);
            else
                file.addKey(e.key);
        }
    });
}

HRESULT removeFromClassRegistry(const std::vector<packaging::RegistrationEntry>& entries) noexcept
{
    return changeRegistry([&](registry::RegistryFile& file) {
        QStringList keys;
        for (const auto& e : entries) {
            if (e.value)
                file.removeValue(e.key, e.name);
            // Entries may share a key; names that differ only in case count as one.
            if (!keys.contains(e.key, Qt::CaseInsensitive))
                keys << e.key;
        }
        // Deepest keys first, so that a parent we emptied goes after its children.
        std::sort(keys.begin(), keys.end(),
                  [](const QString& a, const QString& b) { return a.count(u'\\') > b.count(u'\\'); });
        // With the sort above, A\B\C (two backslashes) is tried before A\B (one).
        for (const QString& key : keys)
            file.removeKeyIfEmpty(key);
    });
}

}  // namespace tavro::module
