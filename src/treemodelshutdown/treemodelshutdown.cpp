/*
 * Reads the closed-windows JSON record once, at construction, into a two-level TreeItem tree and
 * serves it through the QAbstractItemModel interface. The root item stands for the invalid index.
 * Every valid index carries its TreeItem as its internal pointer, so index(), parent() and data()
 * reach items by a cast, not a search. A class row holds its key in column 0 and an empty text in
 * column 1; a title row holds an empty text and then the title.
 */
#include "treemodelshutdown/treemodelshutdown.h"

#include "log/logcategories.h"
#include "platform/cappedfile.h"
#include "settings/settings.h"
#include "treemodelshutdown/treeitem.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class TreeModelShutdownPrivate
{
public:
    TreeItem *itemFor(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<TreeItem *>(index.internalPointer()) : root;
    }

    TreeItem *root = nullptr;
};

TreeModelShutdown::TreeModelShutdown(QObject *parent)
    : QAbstractItemModel(parent)
    , d(new TreeModelShutdownPrivate)
{
    // The root must exist before initTree(), which sets its values and hangs the class rows under
    // it.
    d->root = new TreeItem(QVariantList());
    initTree();
}

TreeModelShutdown::~TreeModelShutdown()
{
    // The TreeItem destructor deletes children, so this frees the whole tree.
    delete d->root;
    delete d;
}

void TreeModelShutdown::initTree()
{
    // Two values on the root make columnCount() of the invalid index 2, so the top-level rows have
    // two columns.
    d->root->setData({QStringLiteral("app"), QStringLiteral("windows")});

    // No record (no shutdown recorded yet) or no readable one: no rows.
    QByteArray content;
    if (!CappedFile::readOrWarn(Settings::instance()->dataPath() + QStringLiteral("/data/shutdown.log"),
                                MaxRecordSize, &content, lcTreeModelShutdown(), "Closed-windows record"))
        return;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // A parse failure gives a null document; the tree then keeps no rows.
    if (document.isNull()) {
        qCWarning(lcTreeModelShutdown) << "Failed to read shutdon log:" << error.errorString();
        return;
    }

    // A top-level array or scalar yields an empty object and thus no rows; classes come in key
    // order, which QJsonObject keeps sorted.
    const QJsonObject record = document.object();
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        auto *classItem = new TreeItem({it.key(), QString()}, d->root);
        d->root->appendChild(classItem);
        // A value that is not an array gives a class row without children; a non-string title
        // becomes an empty text.
        const QJsonArray titles = it.value().toArray();
        for (const QJsonValue &title : titles)
            classItem->appendChild(new TreeItem({QString(), title.toString()}, classItem));
    }
}

QModelIndex TreeModelShutdown::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks row and column against rowCount() and columnCount() of the parent, so
    // child() below only misses on inconsistent input.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem *child = d->itemFor(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModelShutdown::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem *parentItem = d->itemFor(index)->parentItem();
    // Class rows have the root as parent, which maps to the invalid index, so they are the top
    // level.
    if (!parentItem || parentItem == d->root)
        return QModelIndex();
    // Parent indexes always point at column 0, the column that has children.
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModelShutdown::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt's tree models expect.
    if (parent.column() > 0)
        return 0;
    return d->itemFor(parent)->childCount();
}

int TreeModelShutdown::columnCount(const QModelIndex &parent) const
{
    // Leaves report two columns too, so hasIndex() accepts column 1 anywhere.
    return d->itemFor(parent)->columnCount();
}

QVariant TreeModelShutdown::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case AppRole:
        return d->itemFor(index)->data(0);
    case WindowRole:
        return d->itemFor(index)->data(1);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TreeModelShutdown::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QHash<int, QByteArray> TreeModelShutdown::roleNames() const
{
    // These names are what QML delegates use in place of the numeric roles.
    return {{AppRole, "app"}, {WindowRole, "window"}};
}
