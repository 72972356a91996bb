#include "TQtPlainMessageBox.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> TQtPlainMessageBox::Create(const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("Kaptor"), text,
                                             QMessageBox::Ok);
    // The text is shown as it stands, never as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void TQtPlainMessageBox::ShowMessage(const std::string& text)
{
    Create(QString::fromStdString(text))->exec();
}
