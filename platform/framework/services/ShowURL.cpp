/*
 * Opens a URL with the desktop's handler, unless setInstance has put another opener in its place.
 */
#include "platform/framework/services/ShowURL.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

class DesktopUrlOpener : public UrlOpener
{
  public:
    bool open(const QString &url) override
    {
        const QUrl parsed(url, QUrl::TolerantMode);
        // Tolerant parsing accepts small slips, but a text without a scheme, such as "index.html",
        // is refused before it reaches the desktop.
        if (!parsed.isValid() || parsed.scheme().isEmpty()) {
            return false;
        }
        return QDesktopServices::openUrl(parsed);
    }
};

UrlOpener *&current()
{
    static UrlOpener *opener = nullptr;
    return opener;
}

} // namespace

UrlOpener &UrlOpener::instance()
{
    static DesktopUrlOpener desktop;
    return current() ? *current() : desktop;
}

void UrlOpener::setInstance(UrlOpener *opener)
{
    current() = opener;
}

bool ShowURL(const QString &url)
{
    return UrlOpener::instance().open(url);
}
