// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/profile_reader.h"
#include "src/shared/module.h"
#include "src/shared/os_services.h"

#include <QStringList>

#include <functional>

namespace tavro::hmi {

// Regular files only: directories, other non-regular files and hidden files (names beginning
// with ".") do not count.
class NormalFileQuery : public FileQuery {
public:
    bool isNormalFile(const QString& fullPath) override;
};

// Bitmap, GIF and JPEG files through Qt's image readers, read through OutsideFile: regular
// files only, and with a folder only from inside it.
class ImagePictureLoader : public PictureLoader {
public:
    Picture load(const QString& fullPath, const QString& folder) override;
};

// The file the controls' code runs from, as its loader found it: the module's own file, or for
// tools and tests that link the code, the module file they stand for. The controls take their
// name from it.
class ModuleFileName : public ModuleFile {
public:
    explicit ModuleFileName(QString path) : path_(std::move(path)) {}
    QString fileName() override;

private:
    QString path_;
};

// Operator messages: every text recorded in order, and handed to the screen when there is an
// operator to read it (a modal box, which blocks until it is answered). Without a screen the
// messages only stay in the record.
class OperatorMessages : public MessageBoxService {
public:
    explicit OperatorMessages(std::function<void(const QString&)> screen = nullptr) : screen_(std::move(screen)) {}
    void show(const QString& text) override;
    const QStringList& texts() const { return texts_; }

private:
    std::function<void(const QString&)> screen_;
    QStringList texts_;
};

// The operating system's services the controls' code uses, as every platform of it gives them:
// the file query, the picture loader, the module's file name and the profile reader.
struct OperatingSystemServices {
    explicit OperatingSystemServices(QString moduleFile) : moduleFileName(std::move(moduleFile)) {}
    NormalFileQuery files;
    ImagePictureLoader pictures;
    ModuleFileName moduleFileName;
    IniProfileReader profiles;
    // Points the module's services at these, which must outlive the module.
    void fill(ModuleServices& services);
};

// A screen of fixed metrics, for hosts without a display.
class FixedScreen : public ScreenMetrics {
public:
    FixedScreen(float twipsPerPixel, float widthPixels) : tpp_(twipsPerPixel), width_(widthPixels) {}
    float twipsPerPixelX() override { return tpp_; }
    float twipsPerPixelY() override { return tpp_; }
    float screenWidthTwips() override { return width_ * tpp_; }
    void setWidthPixels(float w) { width_ = w; }

private:
    float tpp_, width_;
};

}  // namespace tavro::hmi
