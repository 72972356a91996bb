#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

class TIcon;

// A numbered list of pictures, such as the states a tray icon can show.
class TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject* owner = nullptr);

    // Appends a picture and returns its index.
    int Add(const QPixmap& picture);
    int Count() const { return static_cast<int>(FImages.size()); }
    // The picture at index; throws std::out_of_range for an index outside the list.
    const QPixmap& Image(int index) const;
    // Writes the picture at index into icon, which fires the icon's change notification;
    // throws std::out_of_range for an index outside the list and leaves icon unchanged.
    void GetIcon(int index, TIcon& icon) const;
    void Clear() { FImages.clear(); }

private:
    QList<QPixmap> FImages;
};
