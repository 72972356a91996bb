#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

// A captioned box of radio buttons with one selected index: -1 (nothing selected) or one of
// its items. Setting an index past the last item selects the last; a negative one selects
// nothing. Click is emitted whenever an item becomes selected, by the user or by
// SetItemIndex.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const;
    int Count() const { return static_cast<int>(FButtons.size()); }
    QRadioButton* Button(int index) const;

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ButtonToggled(int index, bool checked);
    // Spreads the buttons evenly over the box below its caption.
    void ArrangeButtons();

    std::vector<QRadioButton*> FButtons;
    int FItemIndex = -1;
};
