#include "TDesktopUrlOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

void TDesktopUrlOpener::Open(const QString& text)
{
    // A caption may be an address with a scheme, a bare host name or a file path; relative
    // file names are looked up in the current folder, as the shell would.
    const QUrl url = QUrl::fromUserInput(text, QDir::currentPath());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
