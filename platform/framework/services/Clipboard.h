#pragma once

#include <QImage>
#include <QString>

// The desktop clipboard: text and pictures.
class Clipboard
{
  public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual QImage picture() const = 0;
    virtual void setPicture(const QImage &picture) = 0;
    // Text and picture together, as one offer, so that pasting takes whichever the target reads.
    virtual void setContents(const QString &text, const QImage &picture) = 0;

    static Clipboard &instance();
    static void setInstance(Clipboard *clipboard);
};

// Keeps what is put on it, in memory.
class ScriptedClipboard : public Clipboard
{
  public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }
    QImage picture() const override { return m_picture; }
    void setPicture(const QImage &picture) override { m_picture = picture; }
    void setContents(const QString &text, const QImage &picture) override
    {
        m_text = text;
        m_picture = picture;
    }

  private:
    QString m_text;
    QImage m_picture;
};
