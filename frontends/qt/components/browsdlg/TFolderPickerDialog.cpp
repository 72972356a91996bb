#include "TFolderPickerDialog.h"

#include "TFolderTreeFilter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString CleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool LeadsThroughHidden(const QString& absolutePath)
{
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.startsWith(QLatin1Char('.')))
            return true;
    }
    return false;
}

} // namespace

TFolderPickerDialog::TFolderPickerDialog(const TFolderPickerSetup& setup)
    : QDialog(setup.Parent), FSetup(setup), FModel(new QFileSystemModel(this)),
      FFilter(new TFolderTreeFilter(this)), FTree(new QTreeView(this)),
      FCaptionLine(new QLabel(setup.Caption, this)), FStatusLine(new QLabel(this))
{
    setObjectName(QStringLiteral("FolderPicker"));
    setWindowTitle(setup.Caption.isEmpty() ? setup.DefaultTitle : setup.Caption);
    setWindowModality(Qt::ApplicationModal);
    resize(360, 420);

    // A root that names no folder puts the whole file system at the top, as an unknown root
    // does for the shell's picker.
    if (!setup.Root.isEmpty() && QFileInfo(setup.Root).isDir())
        FRootPath = CleanAbsolute(setup.Root);

    connect(FModel, &QFileSystemModel::directoryLoaded, this,
            [this](const QString& path) { DirectoryLoaded(path); });
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setReadOnly(true);
    FModel->setRootPath(TopPath());
    FFilter->setSourceModel(FModel);
    FFilter->SetRootPath(FRootPath);
    FFilter->sort(0, Qt::AscendingOrder);

    FTree->setObjectName(QStringLiteral("FolderTree"));
    FTree->setModel(FFilter);
    FTree->setHeaderHidden(true);
    for (int column = 1; column < FFilter->columnCount(); ++column)
        FTree->hideColumn(column);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setUniformRowHeights(true);
    const QModelIndex top = FModel->index(TopPath());
    FTree->setRootIndex(FFilter->mapFromSource(top.parent()));
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentChanged(current); });

    FCaptionLine->setObjectName(QStringLiteral("CaptionLine"));
    FCaptionLine->setWordWrap(true);
    FStatusLine->setObjectName(QStringLiteral("StatusLine"));
    FStatusLine->setWordWrap(true);
    FStatusLine->setVisible(setup.Options.Contains(TBrowseOption::biStatusText));

    auto* buttons = new QDialogButtonBox(this);
    FOKButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    FCancelButton = buttons->addButton(FSetup.CancelText, QDialogButtonBox::RejectRole);
    FOKButton->setDefault(true);
    FOKButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFolderPickerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFolderPickerDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCaptionLine);
    layout->addWidget(FTree, 1);
    layout->addWidget(FStatusLine);
    layout->addWidget(buttons);
}

QString TFolderPickerDialog::TopPath() const
{
    return FRootPath.isEmpty() ? QStringLiteral("/") : FRootPath;
}

bool TFolderPickerDialog::Run(const TNotify& notify)
{
    FNotify = notify;
    FOpened = false;
    FError = nullptr;
    // Reported from inside the modal loop, once the window is up.
    QMetaObject::invokeMethod(
        this, [this] { Opened(); }, Qt::QueuedConnection);
    const int result = exec();
    FNotify = nullptr;
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
    return result == QDialog::Accepted;
}

void TFolderPickerDialog::Opened()
{
    // The tree may have picked an item by itself when it took the focus; that is reported
    // below, after the opening.
    const QPersistentModelIndex before = FTree->currentIndex();
    FOpened = true;
    Notify(TBrowseNotification::Initialized, QString());
    if (FError)
        return;
    const QModelIndex current = FTree->currentIndex();
    if (!current.isValid()) {
        // Like the shell's picker, the tree never stands without a selection: nothing
        // preselected means its top item.
        FTree->setCurrentIndex(FFilter->mapFromSource(FModel->index(TopPath())));
    } else if (current == before) {
        CurrentChanged(current);
    }
}

void TFolderPickerDialog::SetSelection(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const QString absolute = CleanAbsolute(path);
    const QString top = TopPath();
    const bool inTree = top == QStringLiteral("/") || absolute == top ||
                        absolute.startsWith(top + QLatin1Char('/'));
    if (!inTree)
        return;
    if (LeadsThroughHidden(absolute) && !(FModel->filter() & QDir::Hidden))
        FModel->setFilter(FModel->filter() | QDir::Hidden);
    const QModelIndex item = FFilter->mapFromSource(FModel->index(absolute));
    if (!item.isValid())
        return;
    FTree->setCurrentIndex(item);
    FTree->scrollTo(item);
    // The folders on the way are read in the background, and a listing that arrives later
    // puts rows above the item and pushes it out of view again: once every one of them has
    // arrived, the item is scrolled into view once more, and only once (a folder read again
    // later, because it changed, moves nothing).
    FRevealWaitsFor.clear();
    for (QString folder = QFileInfo(absolute).path();
         absolute != top && folder.size() >= top.size(); folder = QFileInfo(folder).path()) {
        if (!FLoaded.contains(folder))
            FRevealWaitsFor.insert(folder);
        if (folder == top)
            break;
    }
    FReveal = FRevealWaitsFor.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(item);
}

void TFolderPickerDialog::DirectoryLoaded(const QString& path)
{
    FLoaded.insert(path);
    if (!FReveal.isValid() || !FRevealWaitsFor.remove(path) || !FRevealWaitsFor.isEmpty())
        return;
    // Only while the user has not chosen another folder meanwhile.
    if (FTree->currentIndex() == FReveal)
        FTree->scrollTo(FReveal);
    FReveal = QPersistentModelIndex();
}

void TFolderPickerDialog::SetStatusText(const QString& text)
{
    FStatusLine->setText(text);
}

void TFolderPickerDialog::EnableOK(bool enable)
{
    FOKButton->setEnabled(enable);
}

QString TFolderPickerDialog::SelectedPath() const
{
    const QModelIndex current = FTree->currentIndex();
    return current.isValid() ? FModel->filePath(FFilter->mapToSource(current)) : QString();
}

void TFolderPickerDialog::accept()
{
    // Enter in the tree reaches the default button only while it is enabled; the check here
    // covers a caller that accepts directly.
    const QModelIndex current = FTree->currentIndex();
    if (!current.isValid() || !FOKButton->isEnabled())
        return;
    FChosenName = current.data(Qt::DisplayRole).toString();
    FChosenPath = SelectedPath();
    QDialog::accept();
}

void TFolderPickerDialog::CurrentChanged(const QModelIndex& current)
{
    const QString path =
        current.isValid() ? FModel->filePath(FFilter->mapToSource(current)) : QString();
    // The picker's own rule first; the handler's request, applied after the event, wins.
    const bool onlyPaths = FSetup.Options.Contains(TBrowseOption::biReturnOnlyFSDirs);
    FOKButton->setEnabled(current.isValid() && (!path.isEmpty() || !onlyPaths));
    Notify(TBrowseNotification::SelectionChanged, path);
}

void TFolderPickerDialog::Notify(TBrowseNotification code, const QString& path)
{
    if (!FNotify || !FOpened || FError)
        return;
    // Nothing may be thrown through Qt's event loop: keep the error, close the picker and let
    // Run raise it to the caller.
    try {
        FNotify(code, path);
    } catch (...) {
        FError = std::current_exception();
        reject();
    }
}
