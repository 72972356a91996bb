#include "TSpinEdit.h"

#include <QApplication>
#include <QKeyEvent>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setSingleStep(1);
    setWrapping(false);
    setAccelerated(false);
}

bool TSpinEdit::IsAcceptedChar(QChar character) const
{
    if (character.isDigit() && character.unicode() < 0x80)
        return true;
    if (character == QLatin1Char('+') || character == QLatin1Char('-'))
        return true;
    return locale().decimalPoint() == QString(character);
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const
{
    (void)pos;
    // Every text of accepted characters may stand while the user types; what it means is
    // decided by valueFromText, and the range is applied to the value, not to the text.
    for (const QChar character : input) {
        if (!IsAcceptedChar(character))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const
{
    bool number = false;
    const int value = text.trimmed().toInt(&number, 10);
    return number ? value : minimum();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // Control keys (editing, Enter, Escape, shortcuts) come without printable text and pass.
    const QString text = event->text();
    const bool printable =
        !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const QChar character : text) {
            if (!IsAcceptedChar(character)) {
                event->accept();
                Beep();
                return;
            }
        }
    }
    QSpinBox::keyPressEvent(event);
}

void TSpinEdit::Beep()
{
    QApplication::beep();
}
