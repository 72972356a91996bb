#pragma once

#include "IWarningQuestion.h"

#include <QString>
#include <memory>

class QMessageBox;

// The warning question as a QMessageBox, centred on the screen.
class TQtWarningQuestion : public IWarningQuestion
{
public:
    bool AskYesNo(const std::string& text) override;
    // The box AskYesNo shows, ready to exec().
    static std::unique_ptr<QMessageBox> Create(const QString& text);
};
