#pragma once

#include <QAbstractItemModel>

class TreeModelShutdownPrivate;

// The closed-windows record <data root>/data/shutdown.log as a two-level tree:
// one row per window class (role "app"), with the titles of its windows below
// it (role "window"). The record is read once, when the model is made.
class TreeModelShutdown : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        AppRole = Qt::UserRole + 1,     // 257
        WindowRole = Qt::UserRole + 2,  // 258
    };

    // The largest record read. A record names the windows open at one
    // shutdown, a few kilobytes; a larger file is broken, and within the cap
    // even the densest record is read in a small part of a second, so the
    // page never stalls on one.
    static constexpr qint64 MaxRecordSize = 1024 * 1024;

    explicit TreeModelShutdown(QObject *parent = nullptr);
    ~TreeModelShutdown() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void initTree();

    Q_DISABLE_COPY(TreeModelShutdown)
    TreeModelShutdownPrivate *d;
};
