/*
 * Filters a file-system model row by row, comparing each row's path as case-sensitive text with
 * one stored root path.
 */
#include "TFolderTreeFilter.h"

#include <QFileSystemModel>

TFolderTreeFilter::TFolderTreeFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
    // A rejected parent hides its whole subtree, so OnRootLine itself has to accept the root's
    // ancestors.
    setRecursiveFilteringEnabled(false);
}

void TFolderTreeFilter::SetRootPath(const QString& rootPath)
{
    FRootPath = rootPath;
    // Has rows already judged against the former root tested again.
    invalidateFilter();
}

bool TFolderTreeFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (FRootPath.isEmpty())
        return true;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return true;
    return OnRootLine(files->filePath(files->index(sourceRow, 0, sourceParent)));
}

bool TFolderTreeFilter::OnRootLine(const QString& path) const
{
    if (path == FRootPath)
        return true;
    const auto below = [](const QString& inner, const QString& outer) {
        // "/" is the prefix of everything; elsewhere the next character must be a separator,
        // so that /data2 is not taken to lie below /data.
        if (outer == QStringLiteral("/"))
            return inner.startsWith(outer);
        return inner.startsWith(outer) && inner.size() > outer.size() &&
               inner.at(outer.size()) == QLatin1Char('/');
    };
    // With root /srv/data, /srv/data/a passes the first test, /srv the second, and /srv/other
    // neither.
    return below(path, FRootPath) || below(FRootPath, path);
}
