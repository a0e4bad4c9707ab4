// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QWidget>

#include <future>
#include <utility>
#include <vector>

namespace tavro::panel {

// The screenshots of a headless run: each is taken at once and its PNG file written on a thread of
// its own, so that the run goes on while it is compressed.
class ScreenshotWriter {
public:
    ScreenshotWriter() = default;
    ScreenshotWriter(ScreenshotWriter&&) = default;
    ScreenshotWriter& operator=(ScreenshotWriter&&) = delete;
    // Waits for the files still being written.
    ~ScreenshotWriter();

    // Takes the picture of widget now; its file is written later (see written).
    void save(QWidget& widget, const QString& path);
    // Whether every file asked for is written (or has failed) by now.
    bool finished() const;
    // Waits until every file asked for is written; false when one could not be, which is said on
    // standard error.
    bool written();

private:
    std::vector<std::pair<QString, std::future<bool>>> pending_;
};

}  // namespace tavro::panel
