#include "TErrorReport.h"

#include <QMessageBox>
#include <cstdio>

void TErrorReport::Report(const std::string& message)
{
    const QString text = MessageText(message);
    std::fprintf(stderr, "kaptor: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    CreateBox(QStringLiteral("Kaptor"), text)->exec();
}

QString TErrorReport::MessageText(const std::string& message)
{
    QString text = QString::fromStdString(message);
    // Comparing UTF-16 units gives the order of code points here: a surrogate (a character
    // beyond the BMP) sorts after "." just like the character it belongs to.
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        text += QLatin1Char('.');
    }
    return text;
}

std::unique_ptr<QMessageBox> TErrorReport::CreateBox(const QString& caption, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}
