// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace tavro::web {

// What a view's pages are confined to: the installation, whose files it serves and nothing
// else. Plain types only, since the plugin shares no code with the module.
struct PageConfinement {
    QString root;
    // A name relative to the installation to its full path; empty, with the reason in why,
    // when the installation refuses it.
    std::function<QString(const QString& name, QString& why)> resolve;
    // Hears of everything a page was refused, and of the dialogs it opened.
    std::function<void(const QString&)> note;
    // Hears of what a page's scripts write to the console.
    std::function<void(const QString&)> console;
};

// A view of local pages on the web engine. The engine is large (its libraries alone are tens of
// megabytes, its helper processes more), so it lives in a plugin of its own next to the
// module, opened at the first page a control shows: a topic without a page never loads it.
class WebPageView {
public:
    // Lets go of the view's widget (deleted later, from the event loop).
    virtual ~WebPageView() = default;
    // The view's widget, a child of the parent it was made with.
    virtual QWidget* widget() = 0;
    // A page of the installation.
    virtual void load(const QString& fullPath) = 0;
    virtual void stop() = 0;
    // Follows the end of every load, successful or not.
    virtual void onLoadFinished(std::function<void()> handler) = 0;
    // Follows every paint of the page on the screen, from the first.
    virtual void onPainted(std::function<void()> handler) = 0;
    // Calls painted once the frame that shows what the page loaded (its fonts ready, its loaded
    // pictures decoded) is on the screen: after the current load, or the next one where none has
    // ended. The page is asked for it and shows a mark of one pixel in the view's corner for a
    // frame, so only what waits for a page asks. Never for a page whose scripts keep it busy or
    // that covers the corner in the mark's colour.
    virtual void whenLoadPainted(std::function<void()> painted) = 0;
};

// The plugin's entry point: a new view as a child of parent, owned by the caller, its pages
// confined as said.
using MakeWebPageView = WebPageView* (*)(QWidget* parent, const PageConfinement& confinement);
inline constexpr char makeWebPageViewName[] = "tavroMakeWebPageView";
inline constexpr char webEnginePluginFile[] = "TavroWebEngine.so";

}  // namespace tavro::web
