/*
 * Holds one tree node's column values and owns its children: appendChild takes ownership, the
 * destructor frees the whole subtree, and lookups past the end return null or an invalid QVariant.
 */
#include "treemodelshutdown/treeitem.h"

TreeItem::TreeItem(const QVariantList &data, TreeItem *parent)
    : m_data(data)
    , m_parent(parent)
{
}

TreeItem::~TreeItem()
{
    qDeleteAll(m_children);
}

void TreeItem::appendChild(TreeItem *child)
{
    m_children.append(child);
}

void TreeItem::setData(const QVariantList &data)
{
    m_data = data;
}

TreeItem *TreeItem::child(int row) const
{
    // A row outside the list gives null, for example row 3 of an item with two children.
    return m_children.value(row, nullptr);
}

int TreeItem::childCount() const
{
    return m_children.size();
}

int TreeItem::columnCount() const
{
    return m_data.size();
}

QVariant TreeItem::data(int column) const
{
    return m_data.value(column);
}

TreeItem *TreeItem::parentItem() const
{
    return m_parent;
}

int TreeItem::row() const
{
    // Linear search over the siblings.
    return m_parent ? m_parent->m_children.indexOf(const_cast<TreeItem *>(this)) : 0;
}
