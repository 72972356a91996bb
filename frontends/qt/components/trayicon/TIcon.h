#pragma once

#include <QIcon>
#include <QPixmap>
#include <functional>

// An icon picture that tells its user of every change. The picture is a QIcon; an empty icon
// has a null QIcon as its handle.
class TIcon
{
public:
    TIcon() = default;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // Fired after every change of the picture: Assign, SetHandle, SetPixmap and Clear, also
    // when the new picture equals the old one.
    std::function<void(TIcon& sender)> OnChange;

    // Copies the picture of source (an empty source empties this icon).
    void Assign(const TIcon& source);
    // Takes icon as the picture; a null icon empties this icon.
    void SetHandle(const QIcon& icon);
    // Takes pixmap as the picture; a null pixmap empties this icon.
    void SetPixmap(const QPixmap& pixmap);
    // Discards the picture.
    void Clear();

    // True when there is no picture.
    bool Empty() const { return FHandle.isNull(); }
    // The picture; a null QIcon when empty.
    const QIcon& Handle() const { return FHandle; }

private:
    void Changed();

    QIcon FHandle;
};
