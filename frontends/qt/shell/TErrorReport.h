#pragma once

#include "IErrorReport.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QMessageBox;

// The standard error report: a modal critical message box captioned "Kaptor" with one OK
// button, showing the error's message; the same line also goes to stderr for a user who
// started the tool from a terminal.
//
// At most one box is open at a time. The box's loop goes on handling events, and a fault that
// repeats (a clipboard owner that keeps offering data that cannot be read) would otherwise open
// a box inside the box without end. An error that comes while the box is open goes to stderr
// only and is counted; the next box mentions how many there were.
class TErrorReport : public IErrorReport
{
public:
    void Report(const std::string& message) override;
    void ReportWithAdvice(const std::string& message, const std::string& advice) override;
    void Note(const std::string& message, const std::string& advice) override;

    // The text shown for a message: a "." is added when its last character comes after "."
    // in character-code order, so "…できません" gets one and "…failed." or "…(1)" does not
    // get a second. An empty message stays empty.
    static QString MessageText(const std::string& message);
    // The text of a box after unshown errors went to stderr only: MessageText, and when there
    // were any, a second line that counts them.
    static QString ReportText(const std::string& message, std::uint64_t unshown);
    // ReportText with the advice, when there is any, as a paragraph of its own after it.
    static QString ReportText(const std::string& message, std::uint64_t unshown,
                              const std::string& advice);

    // A critical box with one OK button that shows text as it stands, never as markup (a
    // message may carry a file name or a prefix the user typed).
    static std::unique_ptr<QMessageBox> CreateBox(const QString& caption, const QString& text);

    // Whether a box is open now, and the errors not shown in a box so far.
    bool Open() const { return FOpen; }
    std::uint64_t Unshown() const { return FUnshown; }

private:
    bool FOpen = false;
    std::uint64_t FUnshown = 0;
};
