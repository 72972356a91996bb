#include "THelpWindow.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), FBrowser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QString::fromUtf8(TTextCatalog::Text(TTextId::HelpCaption)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBrowser);
    FBrowser->setOpenLinks(true);
    // Links to the web or mail go to the desktop's handler; the help's own anchors stay here.
    FBrowser->setOpenExternalLinks(true);
    resize(640, 560);
}

void THelpWindow::ShowContents(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        throw TKaptorError(TTextCatalog::Format(TTextId::CannotOpenHelp, {path.toStdString()}));
    }
    file.close();
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (FBrowser->source() == url) {
        FBrowser->reload(); // the file may have changed since it was last shown
    } else {
        // The file is named .hlp, so its kind is given rather than guessed from the name.
        FBrowser->setSource(url, QTextDocument::HtmlResource);
    }
    FBrowser->moveCursor(QTextCursor::Start);
    show();
    raise();
    activateWindow();
}
