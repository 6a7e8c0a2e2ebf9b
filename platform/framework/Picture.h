#pragma once

#include <QImage>
#include <QString>

#include <memory>

class Graphics;

// A picture shared by reference, held as a QImage. Pictures of the bundle are loaded by name from
// the resources folder once and then kept for the life of the process.
class Picture
{
  public:
    Picture() = default;
    explicit Picture(const QImage &image) : m_image(image) {}
    // A transparent picture of the given size; sides below 1 pixel are made 1 pixel.
    Picture(int width, int height);

    // The bundle picture <name>.png of the resources folder, or none when it is missing or
    // cannot be decoded. The same object is handed out on every call.
    static std::shared_ptr<Picture> named(const QString &name);
    // Forgets the bundle pictures loaded so far (tests that point the resources folder elsewhere).
    static void forgetNamed();

    bool isNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    const QImage &image() const { return m_image; }
    QImage &image() { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // A picture reads as its pixels wherever an image is wanted.
    operator const QImage &() const { return m_image; }

  private:
    QImage m_image;
};
