// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_web_browser.h"

#include "platform/qt/web_engine_diagnostics.h"
#include "platform/qt/web_engine_plugin.h"

#include "src/shared/failure.h"

#include <QDir>
#include <QVBoxLayout>

#include <optional>

namespace tavro::qt {

namespace {

// Texts from a page (its URLs, alerts, console lines) go into the log as one printable line;
// a text longer than shownCharacters is cut, with its length said, so that no page fills the log.
QString forTheLog(const QString& text)
{
    constexpr qsizetype shownCharacters = 1000;
    // A text of 1000 characters is logged whole; one of 1001 is cut to its first 1000 and ends in
    // "... (1001 characters)".
    if (text.size() <= shownCharacters)
        return printable(text);
    return printable(text.left(shownCharacters)) + QStringLiteral("... (%1 characters)").arg(text.size());
}

}  // namespace

QtWebBrowser::QtWebBrowser(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("WebBrowser");
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    budget_.setSingleShot(true);
    budget_.setInterval(loadBudgetMs);
    QObject::connect(&budget_, &QTimer::timeout, widget_, [this] {
        if (loaded_ || !view_)
            return;
        note(QStringLiteral("%1 has not finished loading after %2 s: stopped").arg(page_).arg(loadBudgetMs / 1000));
        view_->stop();
        finishLoad();
    });
}

void QtWebBrowser::note(const QString& what)
{
    ++notes_;
    // The count starts again with each page: notes 1 to 100 are logged, note 101 logs the one line
    // saying that the rest is left out, and from 102 on they are only counted.
    if (++notesOfPage_ <= linesLoggedPerPage)
        qCWarning(lcWeb).noquote() << QStringLiteral("web page: ") + forTheLog(what);
    else if (notesOfPage_ == linesLoggedPerPage + 1)
        qCWarning(lcWeb).noquote() << QStringLiteral("web page: %1: more than %2 notes; the rest is not logged")
                                          .arg(forTheLog(page_))
                                          .arg(linesLoggedPerPage);
}

void QtWebBrowser::console(const QString& line)
{
    // Lines past the hundredth are dropped without a closing line, and console lines do not count
    // in notes().
    if (++consoleLinesOfPage_ <= linesLoggedPerPage)
        qCDebug(lcWeb).noquote() << QStringLiteral("web page ") + forTheLog(line);
}

void QtWebBrowser::finishLoad()
{
    budget_.stop();
    loaded_ = true;
    // Called last, with the state already set: a handler that calls Navigate starts a new load,
    // and nothing here overwrites its state afterwards.
    if (downloadComplete_)
        downloadComplete_();
}

void QtWebBrowser::Navigate(const QString& fullPath)
{
    if (quit_)
        throw Failure(ObjectNotSet, QStringLiteral("the web browser has quit"), QStringLiteral("WebBrowser"), lcWeb);
    // With the root /opt/help, the page /opt/help/a/../b.html becomes b.html and passes, while
    // /opt/x.html becomes ../x.html and is refused. Without a root or a resolver no page is
    // accepted.
    const QString root = context_.installationRoot;
    const QString relative = QDir(root).relativeFilePath(QDir::cleanPath(fullPath));
    if (root.isEmpty() || !context_.resolveFile || relative.startsWith(QLatin1String("..")) ||
        QDir::isAbsolutePath(relative))
        throw Failure(PathNotFound,
                      QStringLiteral("Path not found: the page %1 is not in the installation").arg(fullPath),
                      QStringLiteral("WebBrowser"), lcWeb);
    // The checks above throw before this point, so a refused page leaves the current one and its
    // state as they were.
    page_ = fullPath;
    loaded_ = false;
    loadPainted_ = false;
    // The quiet time of the page before must not make settled true for this one; the next paint
    // starts the clock again.
    sincePaint_.invalidate();
    notesOfPage_ = 0;
    consoleLinesOfPage_ = 0;
    // The engine starts with the first page, and says a good deal about it.
    std::optional<WebEngineDiagnostics> diagnostics;
    if (!view_) {
        // Lives until Navigate returns, so the first load below is covered too.
        diagnostics.emplace();
        web::PageConfinement confinement;
        confinement.root = root;
        // A resolver that throws is turned into an empty name with the reason in why, so its
        // failures do not pass through the view's code.
        confinement.resolve = [resolve = context_.resolveFile](const QString& name, QString& why) {
            try {
                return resolve(name);
            } catch (const Failure& f) {
                why = f.description();
            } catch (const std::exception& e) {
                why = QString::fromLocal8Bit(e.what());
            }
            return QString();
        };
        confinement.note = [this](const QString& what) { note(what); };
        confinement.console = [this](const QString& line) { console(line); };
        view_.reset(webEnginePlugin(context_.webEnginePlugin)(widget_, confinement));
        widget_->layout()->addWidget(view_->widget());
        view_->onLoadFinished([this] {
            // A report that comes after the load has already been ended is dropped.
            if (!loaded_)
                finishLoad();
        });
        view_->onPainted([this] { sincePaint_.start(); });
    }
    // Starting a running timer restarts it, so a Navigate during a load gives the new page the
    // full budget.
    budget_.start();
    view_->load(fullPath);
}

void QtWebBrowser::askWhenPainted()
{
    if (view_ && !loadPainted_)
        view_->whenLoadPainted([this] { loadPainted_ = true; });
}

// Stop and Quit on a browser that has quit do nothing, as the browser control placed on a form
// ignores them: the help's termination runs again when its host releases it after the help was
// left by a key, and that second run is no fault.
void QtWebBrowser::Stop()
{
    if (view_)
        view_->stop();
}

void QtWebBrowser::Quit()
{
    if (quit_)
        return;
    quit_ = true;
    budget_.stop();
    if (view_)
        view_->stop();
    // The view's widget goes with the next turn of the event loop, as the browser's own
    // widget would.
    view_.reset();
}

}  // namespace tavro::qt
