#pragma once

#include <QString>
#include <QStringList>

// Opens a URL with the desktop's default handler (web pages, "mailto:" links, map links).
class UrlOpener
{
  public:
    virtual ~UrlOpener() = default;
    // True when a handler took the URL.
    virtual bool open(const QString &url) = 0;

    static UrlOpener &instance();
    static void setInstance(UrlOpener *opener);
};

bool ShowURL(const QString &url);

// Records the URLs instead of opening them.
class ScriptedUrlOpener : public UrlOpener
{
  public:
    bool open(const QString &url) override
    {
        opened.append(url);
        return answer;
    }
    QStringList opened;
    bool answer = true;
};
