/*
 * Asks a yes/no question in a warning box with caption and button texts from the text catalogue.
 * Create builds the box, and AskYesNo runs it and reads the answer from the clicked button's role.
 */
#include "TQtWarningQuestion.h"

#include "TTextCatalog.h"

#include <QMessageBox>
#include <QPushButton>

std::unique_ptr<QMessageBox> TQtWarningQuestion::Create(const QString& text)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QString::fromUtf8(TTextCatalog::Text(TTextId::WarningCaption)), text,
        QMessageBox::NoButton);
    QPushButton* yes = box->addButton(QString::fromUtf8(TTextCatalog::Text(TTextId::ButtonYes)),
                                      QMessageBox::YesRole);
    QPushButton* no = box->addButton(QString::fromUtf8(TTextCatalog::Text(TTextId::ButtonNo)),
                                     QMessageBox::NoRole);
    // The text is shown as it stands, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(yes);
    // Escape and the close box both answer with this button.
    box->setEscapeButton(no);
    return box;
}

bool TQtWarningQuestion::AskYesNo(const std::string& text)
{
    const std::unique_ptr<QMessageBox> box = Create(QString::fromStdString(text));
    box->exec();
    // With custom buttons exec()'s return value is opaque, so the role decides; Escape counts as
    // the No button and gives false.
    return box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
}
