// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/support/fake_services.h"
#include "src/shared/module.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tavro::testing {

// A fresh module over fake services whose installation is a temporary folder, or a folder
// that several test modules share one after the other (each writes the files it needs).
struct TestModule {
    explicit TestModule(const QString& sharedRoot = {})
        : dir(sharedRoot.isEmpty() ? std::make_optional<QTemporaryDir>() : std::nullopt),
          root(dir ? dir->path() : sharedRoot)
    {
    }
    std::optional<QTemporaryDir> dir;
    QString root;
    FakeEnvironment env{root};
    std::unique_ptr<Module> module = std::make_unique<Module>(env.services());

    QString path(const QString& relative) const
    {
        QString r = relative;
        r.replace(u'\\', u'/');
        return root + u'/' + r;
    }
    // Writes a file of the installation and makes it a normal file for the file query.
    QString writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        env.normalFiles << p;
        return p;
    }
};

}  // namespace tavro::testing
