// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/outside_file.h"

#include <QSize>
#include <QString>

#include <memory>

namespace tavro {

// A loaded picture as the toolkit's picture properties take it: the file it came from and its
// natural size in pixels. An empty file name is "no picture".
struct Picture {
    QString file;
    QSize pixels;
    // The open file the loader checked, which the toolkit decodes: what was checked is what is
    // shown, whatever the name leads to by then. None for a picture made without a loader.
    std::shared_ptr<OutsideFile> checked;
    bool isEmpty() const { return file.isEmpty(); }
};

enum class MessageKind { Information };

// Modal message boxes with one OK button and the application's default title.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Returns when the operator has closed the box.
    virtual void show(const QString& text) = 0;
};

// The platform's picture loader for bitmap, GIF and JPEG files. Throws a Failure when the file
// cannot be loaded. A picture of the installation is loaded from inside folder only, after
// symbolic links; an empty folder confines nothing.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual Picture load(const QString& fullPath, const QString& folder) = 0;
};

// The file-existence query that lists normal files only: directories, hidden and system files
// do not count. Throws when the path cannot be searched at all.
class FileQuery {
public:
    virtual ~FileQuery() = default;
    virtual bool isNormalFile(const QString& fullPath) = 0;
};

// The module's own file name as it lies on disk at run time.
class ModuleFile {
public:
    virtual ~ModuleFile() = default;
    virtual QString fileName() = 0;
};

// The profile reader (GetPrivateProfileString's contract): copies at most bufferSize - 1
// characters of the value into out and returns how many it copied. A missing file gives the
// default; a file that is there but cannot be read as one (a FIFO, a device, one too large, or,
// with a folder, one that leads outside it) throws a Failure naming it.
class ProfileReader {
public:
    virtual ~ProfileReader() = default;
    virtual int read(const QString& section, const QString& key, const QString& defaultValue, QString& out,
                     int bufferSize, const QString& path, const QString& folder) = 0;
};

// The screen: twips per pixel in each direction and the primary display's width in twips.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual float twipsPerPixelX() = 0;
    virtual float twipsPerPixelY() = 0;
    virtual float screenWidthTwips() = 0;
};

}  // namespace tavro
