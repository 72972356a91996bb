#pragma once

#include <QObject>
#include <QUrl>
#include <vector>

// Stands in for the desktop's URL handler (QDesktopServices::setUrlHandler) and keeps what it
// was asked to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { FUrls.push_back(url); }

public:
    std::vector<QUrl> FUrls;
};
