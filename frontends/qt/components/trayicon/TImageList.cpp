/*
 * Keeps pixmaps in the order they were added; GetIcon fetches through Image, so both share its
 * range check.
 */
#include "TImageList.h"

#include "TIcon.h"

#include <stdexcept>
#include <string>

TImageList::TImageList(QObject* owner) : QObject(owner) {}

int TImageList::Add(const QPixmap& picture)
{
    FImages.append(picture);
    return Count() - 1;
}

const QPixmap& TImageList::Image(int index) const
{
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("image index " + std::to_string(index) + " outside a list of " +
                                std::to_string(Count()));
    }
    // The reference points into FImages, so a later Add or Clear can leave it dangling.
    return FImages[index];
}

void TImageList::GetIcon(int index, TIcon& icon) const
{
    icon.SetPixmap(Image(index));
}
