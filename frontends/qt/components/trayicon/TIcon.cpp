/*
 * Each change of the picture stores the new handle first and then runs OnChange, so the callback
 * already reads the new picture.
 */
#include "TIcon.h"

void TIcon::Assign(const TIcon& source)
{
    FHandle = source.FHandle;
    Changed();
}

void TIcon::SetHandle(const QIcon& icon)
{
    FHandle = icon;
    Changed();
}

void TIcon::SetPixmap(const QPixmap& pixmap)
{
    FHandle = pixmap.isNull() ? QIcon() : QIcon(pixmap);
    Changed();
}

void TIcon::Clear()
{
    FHandle = QIcon();
    Changed();
}

void TIcon::Changed()
{
    if (OnChange) {
        OnChange(*this);
    }
}
