#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>

class Picture;

// A drawing surface over a QPainter. Coordinates have their origin at the surface's top-left
// corner (for a list cell, the cell's), y growing downward. Texts are drawn at a baseline.
class Graphics
{
  public:
    // Draws through painter into the area (in the painter's coordinates); the painter's state is
    // saved and restored around this object's life.
    Graphics(QPainter *painter, const QRect &area);
    // Draws into the picture itself.
    explicit Graphics(Picture &picture);
    ~Graphics();
    Graphics(const Graphics &) = delete;
    Graphics &operator=(const Graphics &) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    QColor DrawingColor() const { return m_color; }
    void setDrawingColor(const QColor &color);
    QString FontName() const { return m_font.family(); }
    void setFontName(const QString &name);
    // In points of the design, where a point is a pixel.
    double FontSize() const;
    void setFontSize(double points);
    bool Bold() const { return m_font.bold(); }
    void setBold(bool on);
    bool Italic() const { return m_font.italic(); }
    void setItalic(bool on);
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);

    // The drawn width and line height of a text in the current font.
    double TextWidth(const QString &text) const;
    double TextHeight() const;

    // Draws the source rectangle of the picture into the destination rectangle; a source width or
    // height below 0 means the whole picture.
    void DrawPicture(const Picture &picture, double x, double y, double width = -1, double height = -1,
                     double sourceX = 0, double sourceY = 0, double sourceWidth = -1,
                     double sourceHeight = -1);
    void FillRect(double x, double y, double width, double height);
    void DrawRect(double x, double y, double width, double height);
    void DrawLine(double x1, double y1, double x2, double y2);
    void ClearRect(double x, double y, double width, double height);

    // Draws text with its first baseline at y. With a wrap width above 0 the text wraps onto
    // further lines at that width; condensed, it is shortened with an ellipsis to fit one line.
    void DrawText(const QString &text, double x, double y, double wrapWidth = 0, bool condense = false);
    void DrawString(const QString &text, double x, double y, double wrapWidth = 0, bool condense = false)
    {
        DrawText(text, x, y, wrapWidth, condense);
    }

    QPainter *painter() const { return m_painter; }

  private:
    std::unique_ptr<QPainter> m_ownPainter;
    QPainter *m_painter = nullptr;
    int m_width = 0;
    int m_height = 0;
    QColor m_color = Qt::black;
    QFont m_font;
};
