#pragma once

#include "IErrorReport.h"

#include <QString>
#include <memory>
#include <string>

class QMessageBox;

// The standard error report: a modal critical message box captioned "Kaptor" with one OK
// button, showing the error's message; the same line also goes to stderr for a user who
// started the tool from a terminal.
class TErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override;

    // The text shown for a message: a "." is added when its last character comes after "."
    // in character-code order, so "…できません" gets one and "…failed." or "…(1)" does not
    // get a second. An empty message stays empty.
    static QString MessageText(const std::string& message);

    // A critical box with one OK button that shows text as it stands, never as markup (a
    // message may carry a file name or a prefix the user typed).
    static std::unique_ptr<QMessageBox> CreateBox(const QString& caption, const QString& text);
};
