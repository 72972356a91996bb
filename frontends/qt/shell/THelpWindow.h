#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

// The help viewer: shows Kaptor's help file (HTML) in a window of its own, beside the tool's
// other windows; links inside the file move within it.
class THelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Loads the file at path and shows it at its beginning, raising the window when it is
    // already open. Throws TKaptorError "ヘルプファイル <path> を開けません" when the file
    // cannot be read; the window is then left as it was.
    void ShowContents(const QString& path);

    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser;
};
