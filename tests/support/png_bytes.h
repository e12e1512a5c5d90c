#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace ordivo::test {

// The picture encoded as a file's bytes of the format ("PNG", "JPG", "BMP").
inline QByteArray imageBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture encoded as a PNG file's bytes.
inline QByteArray pngBytes(const QImage& image) {
    return imageBytes(image, "PNG");
}

}  // namespace ordivo::test
