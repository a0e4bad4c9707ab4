// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/screenshot_writer.h"
#include "apps/panel/program_output.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <chrono>

namespace tavro::panel {

// Grabs widget pictures on the calling thread and saves each on another, with one future per file
// in pending_. Destruction collects the results, so failures are still reported.
ScreenshotWriter::~ScreenshotWriter() { written(); }

void ScreenshotWriter::save(QWidget& widget, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The capture is evaluated before the thread starts: widgets and QPixmap belong to the GUI
    // thread, while a QImage may be used on another.
    pending_.emplace_back(
        path, std::async(std::launch::async, [picture = widget.grab().toImage(), path] { return picture.save(path); }));
}

bool ScreenshotWriter::finished() const
{
    for (const auto& [path, file] : pending_)
        if (file.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

bool ScreenshotWriter::written()
{
    bool all = true;
    for (auto& [path, file] : pending_)
        if (!file.get()) {
            report(QStringLiteral("cannot write screenshot %1").arg(path));
            all = false;
        }
    // A future gives its result only once, so the collected ones must go.
    pending_.clear();
    return all;
}

}  // namespace tavro::panel
