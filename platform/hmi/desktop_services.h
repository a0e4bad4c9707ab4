#pragma once

#include "src/shared/os_services.h"

#include <QStringList>

namespace tavro::hmi {

// Regular files only: directories, other non-regular files and hidden files (names beginning
// with ".") do not count.
class NormalFileQuery : public FileQuery {
public:
    bool isNormalFile(const QString& fullPath) override;
};

// Bitmap, GIF and JPEG files through Qt's image readers.
class ImagePictureLoader : public PictureLoader {
public:
    Picture load(const QString& fullPath) override;
};

// The module's file name, found from an address inside the module.
class LoadedModuleFile : public ModuleFile {
public:
    explicit LoadedModuleFile(const void* addressInModule) : address_(addressInModule) {}
    QString fileName() override;

private:
    const void* address_;
};

// Message boxes for a host without a screen: recorded and written to standard error, never
// blocking.
class RecordingMessageBoxes : public MessageBoxService {
public:
    void show(const QString& text) override;
    const QStringList& texts() const { return texts_; }

private:
    QStringList texts_;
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
