#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

namespace tavro::web {

// Help pages are served through a URL scheme of our own, never as file:// URLs: a page, and
// everything it loads, comes from regular files inside the installation only. Names resolve
// the way the installation resolves them (letter case, "\"); a name that leaves the
// installation, also through a symbolic link, and anything but a regular file (a FIFO, a
// device, a folder) is refused, so that no page reads the machine's files or waits on a pipe.
class InstallationSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    static const QByteArray scheme;

    // resolve turns a name relative to the installation into a full path (empty, with the
    // reason, when refused); refused hears of every request that was not answered.
    InstallationSchemeHandler(QString root, std::function<QString(const QString&, QString&)> resolve,
                              std::function<void(const QString&)> refused, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The URL of a file of the installation; empty for a path outside it.
    QUrl urlOf(const QString& fullPath) const;
    static bool serves(const QUrl& url);

    // Must run before the web engine starts; later calls do nothing.
    static void registerScheme();

private:
    QString root_;  // as given
    QString canonicalRoot_;  // symbolic links resolved
    std::function<QString(const QString&, QString&)> resolve_;
    std::function<void(const QString&)> refused_;
};

}  // namespace tavro::web
