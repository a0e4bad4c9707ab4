// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/installation_check.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavro::check {

// Writes one TS file per target language into the folder 'output' (made if missing) with every
// translatable text of the installation, from the source language: the existing translations
// finished, the missing ones unfinished. Languages are numbers or names of Languages.mdb; no
// targets means every other language. Prints what it wrote; gives the exit code.
struct TranslationExport {
    QString root, output, source;
    QStringList targets;
    QString fontFamily;
};
int exportTranslations(const TranslationExport& request, const std::function<int(const QString&)>& usageError);

// Writes the finished translations of TS files into the installation's databases, refusing
// each that would not fit its place on the panel, then checks the installation. A dry run
// prints what would change and changes nothing. Gives the exit code: 1 when a translation was
// refused, a file could not be read or written, or the check finds an error.
struct TranslationImport {
    QString root;
    QStringList files;
    bool dryRun = false;
    CheckSettings check;
};
int importTranslations(const TranslationImport& request);

}  // namespace tavro::check
