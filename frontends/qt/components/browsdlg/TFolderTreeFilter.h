#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// Narrows a QFileSystemModel to one folder and everything below it: the folders on the way
// down to it stay (the view starts at the folder's parent), their other children go. With an
// empty root every row stays. Rows are sorted by name, ignoring case.
class TFolderTreeFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TFolderTreeFilter(QObject* parent = nullptr);

    // An absolute, clean path; empty for no narrowing.
    void SetRootPath(const QString& rootPath);
    const QString& RootPath() const { return FRootPath; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // True when path is the root, lies below it, or lies on the way down to it.
    bool OnRootLine(const QString& path) const;

    QString FRootPath;
};
