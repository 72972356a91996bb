#pragma once

#include <QSpinBox>

// A spin box with the classic spin edit's typing rules: the arrows and the up and down keys
// step within the range, and so does any value set from code; typing accepts digits, the
// signs and the decimal separator only (other keys beep); a typed value outside the range is
// pulled into it when the field loses the focus, and text that is no whole number reads as
// the minimum. The value read is always within the range.
class TSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // True for the characters that typing may add.
    bool IsAcceptedChar(QChar character) const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tells the user that a key was refused.
    virtual void Beep();
};
