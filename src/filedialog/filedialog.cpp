#include "filedialog/filedialog.h"

#include "translator/translator.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

namespace {

// The columns of Qt's file list.
enum Column { NameColumn = 0, SizeColumn = 1, DateColumn = 3 };

// Room for a usual file name in the name column, in average characters.
const int kNameCharacters = 30;

// Sizes and dates of the file list in the form of the language on screen
// (Qt writes them in the system's form).
class ShownLocaleColumns : public QIdentityProxyModel
{
public:
    ShownLocaleColumns(const QLocale &locale, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_locale(locale)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == SizeColumn || index.column() == DateColumn)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == DateColumn)
                return m_locale.toString(files->lastModified(source), QLocale::ShortFormat);
            return files->isDir(source) ? QString() : m_locale.formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const QLocale m_locale;
};

} // namespace

class FileDialogPrivate
{
public:
    explicit FileDialogPrivate(FileDialog *owner)
        : q(owner)
    {
    }

    bool saving() const { return !selectExisting; }
    void applyEnding();
    void fitColumns();
    void ended(QFileDialog *ending, int result);
    QWindow *window() const;

    FileDialog *q;
    QString title;
    bool selectExisting = true;
    QStringList nameFilters;
    QUrl folder;
    QUrl fileUrl;
    QPointer<QFileDialog> dialog;
};

void FileDialogPrivate::applyEnding()
{
    if (dialog)
        dialog->setDefaultSuffix(saving() ? FileDialog::endingOf(dialog->selectedNameFilter()) : QString());
}

// The places on the side as wide as their names (the width Qt kept from the
// last dialog may suit another language), every column of the list but the
// names as wide as its widest text (its title included), the names as wide
// as their title and a usual name at least, and the dialog wide enough for
// all of them.
void FileDialogPrivate::fitColumns()
{
    auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    if (!view)
        return;
    int missing = 0;
    auto *places = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && splitter && splitter->count() == 2) {
        const int needed = places->sizeHintForColumn(0) + places->width() - places->viewport()->width();
        QList<int> sizes = splitter->sizes();
        if (sizes.value(0) < needed) {
            missing += needed - sizes.at(0);
            sizes[0] = needed;
            splitter->setSizes(sizes);
        }
    }

    QHeaderView *header = view->header();
    // The size hints are public on every view but the tree.
    const QAbstractItemView *list = view;
    int others = 0;
    for (int column = NameColumn + 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = qMax(header->sectionSizeHint(column), list->sizeHintForColumn(column));
        header->resizeSection(column, width);
        others += width;
    }
    const int names = qMax(header->sectionSizeHint(NameColumn),
                           view->fontMetrics().averageCharWidth() * kNameCharacters);
    missing += qMax(0, names + others - view->viewport()->width());
    if (missing > 0) {
        const QScreen *screen = dialog->screen();
        const int room = screen ? screen->availableGeometry().width() : dialog->width() + missing;
        dialog->resize(qMin(dialog->width() + missing, room), dialog->height());
        // The list takes its new width with the next layout.
        dialog->layout()->activate();
    }
    header->resizeSection(NameColumn, qMax(names, view->viewport()->width() - others));
}

void FileDialogPrivate::ended(QFileDialog *ending, int result)
{
    if (dialog != ending)
        return;
    dialog = nullptr;
    ending->deleteLater();
    emit q->visibleChanged();
    if (result == QDialog::Accepted) {
        fileUrl = ending->selectedUrls().value(0);
        emit q->fileUrlChanged();
        emit q->accepted();
    } else {
        emit q->rejected();
    }
}

// The window of the page that declares the dialog.
QWindow *FileDialogPrivate::window() const
{
    for (QObject *object = q->parent(); object; object = object->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(object))
            return item->window();
    }
    return nullptr;
}

FileDialog::FileDialog(QObject *parent)
    : QObject(parent)
    , d(new FileDialogPrivate(this))
{
}

FileDialog::~FileDialog()
{
    delete d->dialog;
    delete d;
}

QString FileDialog::title() const
{
    return d->title;
}

void FileDialog::setTitle(const QString &title)
{
    if (title == d->title)
        return;
    d->title = title;
    if (d->dialog)
        d->dialog->setWindowTitle(title);
    emit titleChanged();
}

bool FileDialog::selectExisting() const
{
    return d->selectExisting;
}

void FileDialog::setSelectExisting(bool selectExisting)
{
    if (selectExisting == d->selectExisting)
        return;
    d->selectExisting = selectExisting;
    emit selectExistingChanged();
}

QStringList FileDialog::nameFilters() const
{
    return d->nameFilters;
}

void FileDialog::setNameFilters(const QStringList &filters)
{
    if (filters == d->nameFilters)
        return;
    d->nameFilters = filters;
    emit nameFiltersChanged();
}

QUrl FileDialog::folder() const
{
    return d->folder;
}

void FileDialog::setFolder(const QUrl &folder)
{
    if (d->dialog)
        d->dialog->setDirectoryUrl(folder);
    if (folder == d->folder)
        return;
    d->folder = folder;
    emit folderChanged();
}

QUrl FileDialog::fileUrl() const
{
    return d->fileUrl;
}

bool FileDialog::isVisible() const
{
    return d->dialog && d->dialog->isVisible();
}

QString FileDialog::endingOf(const QString &nameFilter)
{
    // "Name (*.a *.b)" or the patterns alone.
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = patterns.match(nameFilter);
    const QString list = match.hasMatch() ? match.captured(1) : nameFilter;
    const QString first = list.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    static const QRegularExpression ending(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
    return ending.match(first).captured(1);
}

void FileDialog::open()
{
    if (d->dialog) {
        d->dialog->raise();
        d->dialog->activateWindow();
        return;
    }
    // Made now, in the language on screen now.
    auto *dialog = new QFileDialog(nullptr, d->title);
    d->dialog = dialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new ShownLocaleColumns(Translator::instance()->shownLocale(), dialog));
    dialog->setAcceptMode(d->saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(d->saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(d->nameFilters);
    if (d->folder.isValid())
        dialog->setDirectoryUrl(d->folder);
    d->applyEnding();

    connect(dialog, &QFileDialog::filterSelected, this, [this] { d->applyEnding(); });
    connect(dialog, &QFileDialog::directoryUrlEntered, this, [this](const QUrl &folder) {
        if (folder == d->folder)
            return;
        d->folder = folder;
        emit folderChanged();
    });
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) { d->ended(dialog, result); });
    // The columns fit once the shown folder is read (later than the signal
    // itself: the view takes the rows after it).
    if (auto *files = dialog->findChild<QFileSystemModel *>()) {
        connect(files, &QFileSystemModel::directoryLoaded, dialog,
                [this] { QTimer::singleShot(0, this, [this] { d->fitColumns(); }); });
    }

    dialog->winId();
    if (QWindow *parent = d->window())
        dialog->windowHandle()->setTransientParent(parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    d->fitColumns();
    emit visibleChanged();
}

void FileDialog::close()
{
    if (!d->dialog)
        return;
    QFileDialog *dialog = d->dialog;
    d->dialog = nullptr;
    dialog->hide();
    dialog->deleteLater();
    emit visibleChanged();
}
