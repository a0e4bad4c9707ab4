#pragma once

#include "tavro/support/fake_services.h"
#include "tavro/shared/module.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tavro::testing {

// A fresh module over fake services whose installation is a temporary folder.
struct TestModule {
    QTemporaryDir dir;
    FakeEnvironment env{dir.path()};
    std::unique_ptr<Module> module = std::make_unique<Module>(env.services());

    QString path(const QString& relative) const
    {
        QString r = relative;
        r.replace(u'\\', u'/');
        return dir.path() + u'/' + r;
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
