#include "TRadioGroup.h"

#include "TDialogLook.h"

#include <QEvent>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

namespace {

// The least room between the box's edge and an item, on either side.
constexpr int KFrame = 2;

} // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

void TRadioGroup::SetItems(const QStringList& items)
{
    for (QRadioButton* button : FButtons)
        delete button;
    FButtons.clear();
    FItemIndex = -1;
    for (const QString& item : items)
        AddButton(item, this);
    FInBox = FButtons.size();
    ArrangeButtons();
}

void TRadioGroup::AddItemOutside(const QString& item, QWidget* parent, const QRect& place)
{
    AddButton(item, parent)->setGeometry(place);
}

QRadioButton* TRadioGroup::AddButton(const QString& item, QWidget* parent)
{
    const int index = Count();
    auto* button = new QRadioButton(item, parent);
    button->setObjectName(objectName() + QStringLiteral("_Item%1").arg(index));
    FExclusive.addButton(button);
    connect(button, &QRadioButton::toggled, this,
            [this, index](bool checked) { ButtonToggled(index, checked); });
    button->show();
    FButtons.push_back(button);
    return button;
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* button : FButtons)
        items << button->text();
    return items;
}

QRadioButton* TRadioGroup::Button(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FButtons[static_cast<std::size_t>(index)];
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= Count())
        index = Count() - 1;
    if (index < 0)
        index = -1;
    if (index == FItemIndex)
        return;
    FItemIndex = index;
    if (index >= 0) {
        // Checking the button reports the selection through ButtonToggled, as a user's
        // click does, and so runs Click.
        FButtons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // Radio buttons refuse to be unchecked while they keep each other exclusive.
    FExclusive.setExclusive(false);
    for (QRadioButton* button : FButtons)
        button->setChecked(false);
    FExclusive.setExclusive(true);
}

void TRadioGroup::ButtonToggled(int index, bool checked)
{
    if (!checked)
        return;
    FItemIndex = index;
    emit Click();
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (FInBox == 0)
        return;
    const int captionHeight = fontMetrics().height();
    // Indented by 8 pixels where the widest item fits; a wider font takes from the indent
    // before it cuts an item's text.
    const int left = std::clamp(width() - KFrame - WidestItem(), KFrame, 8);
    const int top = captionHeight + 1;
    const int usable = height() - top - 4;
    const int count = static_cast<int>(FInBox);
    const int rowHeight = std::max(usable / count, 1);
    const int spare = std::max(usable - rowHeight * count, 0) / 2;
    for (int index = 0; index < count; ++index) {
        FButtons[static_cast<std::size_t>(index)]->setGeometry(
            left, top + spare + index * rowHeight, std::max(width() - left - KFrame, 1), rowHeight);
    }
}

int TRadioGroup::WidestItem() const
{
    int widest = 0;
    for (std::size_t index = 0; index < FInBox; ++index)
        widest = std::max(widest, FButtons[index]->sizeHint().width());
    return widest;
}

void TRadioGroup::WidenToItems(TLanguage language)
{
    if (FInBox == 0)
        return;
    // What an item shows: its indicator, the gap and its text. Its size hint adds a margin the
    // box has no room for beside the form's labels.
    int needed = 0;
    for (std::size_t index = 0; index < FInBox; ++index) {
        const QRadioButton& button = *FButtons[index];
        QStyle* look = button.style();
        needed = std::max(
            needed, look->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button) +
                        look->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button) +
                        button.fontMetrics().horizontalAdvance(button.text()));
    }
    resize(TDialogLook::ControlWidth(language, width(), needed + 2 * KFrame), height());
    // A hidden box has its resize event only when it is shown; its items are measured before.
    ArrangeButtons();
}
