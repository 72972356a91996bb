/*
 * Writes each error to stderr and then shows it in a modal box, unless a box is already open, in
 * which case it is only counted for the next one.
 */
#include "TErrorReport.h"

#include "TErrorText.h"

#include <QMessageBox>
#include <cstdio>

void TErrorReport::Report(const std::string& message)
{
    ReportWithAdvice(message, {});
}

void TErrorReport::ReportWithAdvice(const std::string& message, const std::string& advice)
{
    Note(message, advice);
    if (FOpen) {
        ++FUnshown;
        return;
    }
    const std::unique_ptr<QMessageBox> box =
        CreateBox(QStringLiteral("Kaptor"), ReportText(message, FUnshown, advice));
    // Cleared before exec(), because errors arriving during the box's loop count towards the next
    // box: two of them leave FUnshown at 2, and the next report shows and clears that 2.
    FUnshown = 0;
    FOpen = true;
    box->exec();
    FOpen = false;
}

// The message goes through MessageText, as in the box, while the advice is printed as it came.
void TErrorReport::Note(const std::string& message, const std::string& advice)
{
    std::fprintf(stderr, "kaptor: %s\n", MessageText(message).toUtf8().constData());
    if (!advice.empty())
        std::fprintf(stderr, "kaptor: %s\n", advice.c_str());
    std::fflush(stderr);
}

QString TErrorReport::MessageText(const std::string& message)
{
    return QString::fromStdString(TErrorText::MessageText(message));
}

QString TErrorReport::ReportText(const std::string& message, std::uint64_t unshown)
{
    return QString::fromStdString(TErrorText::ReportText(message, unshown, {}));
}

std::unique_ptr<QMessageBox> TErrorReport::CreateBox(const QString& caption, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

QString TErrorReport::ReportText(const std::string& message, std::uint64_t unshown,
                                 const std::string& advice)
{
    return QString::fromStdString(TErrorText::ReportText(message, unshown, advice));
}
