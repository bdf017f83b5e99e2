#pragma once

#include <QList>
#include <QVariant>

// One node of a small read-only tree: its data values, its parent and the
// children it owns (deleting an item deletes its children).
class TreeItem
{
public:
    explicit TreeItem(const QVariantList &data, TreeItem *parent = nullptr);
    ~TreeItem();

    void appendChild(TreeItem *child);
    void setData(const QVariantList &data);

    TreeItem *child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    TreeItem *parentItem() const;
    // Position among the parent's children; 0 for the root.
    int row() const;

private:
    Q_DISABLE_COPY(TreeItem)
    QVariantList m_data;
    TreeItem *m_parent;
    QList<TreeItem *> m_children;
};
