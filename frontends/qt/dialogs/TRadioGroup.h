#pragma once

#include "TLanguage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

// A captioned box of radio buttons with one selected index: -1 (nothing selected) or one of
// its items. Setting an index past the last item selects the last; a negative one selects
// nothing. Click is emitted whenever an item becomes selected, by the user or by
// SetItemIndex. An item may also stand outside the box (AddItemOutside), where the box has
// no room for it; it is one of the items all the same.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    // Replaces every item, those outside the box too; the buttons are spread over the box.
    void SetItems(const QStringList& items);
    // Adds an item after the others whose button is a child of parent at place, left where it
    // is put.
    void AddItemOutside(const QString& item, QWidget* parent, const QRect& place);
    QStringList Items() const;
    int Count() const { return static_cast<int>(FButtons.size()); }
    QRadioButton* Button(int index) const;
    // Widens the box to the right, as far as TDialogLook::ControlWidth allows in the language,
    // until each item in it shows its whole text.
    void WidenToItems(TLanguage language);

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRadioButton* AddButton(const QString& item, QWidget* parent);
    void ButtonToggled(int index, bool checked);
    // Spreads the buttons evenly over the box below its caption.
    void ArrangeButtons();
    int WidestItem() const;

    std::vector<QRadioButton*> FButtons; // the items', the box's own first
    std::size_t FInBox = 0;
    // Keeps the items exclusive, also the ones outside the box.
    QButtonGroup FExclusive;
    int FItemIndex = -1;
};
