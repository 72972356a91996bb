#pragma once

#include "IMessageBox.h"

#include <QString>
#include <memory>

class QMessageBox;

// The plain message: a QMessageBox captioned "Kaptor", without an icon, with one OK button,
// centred on the screen.
class TQtPlainMessageBox : public IMessageBox
{
public:
    void ShowMessage(const std::string& text) override;
    // The box ShowMessage shows, ready to exec().
    static std::unique_ptr<QMessageBox> Create(const QString& text);
};
