#include "textfit.h"

#include <QColor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace TextFit {

namespace {

// Less than this many pixels of overhang or overlap counts as touching.
constexpr qreal kSlack = 1.0;
// A text keeps at least this many pixels from the next thing drawn beside it.
constexpr qreal kGap = 2.0;

enum class Kind { Text, Solid, Frame };

struct Visual
{
    QQuickItem *item;
    Kind kind;
    QRectF rect; // in scope coordinates, cut to what the clipping items show
};

// A rectangle draws a box when it is filled or has a border of its own (an
// unset border reads as 1 pixel of black, so that one is taken as none).
bool hasFrame(const QQuickItem *rectangle)
{
    auto *pen = rectangle->property("border").value<QObject *>();
    if (!pen)
        return false;
    const qreal width = pen->property("width").toReal();
    const QColor colour = pen->property("color").value<QColor>();
    return width >= 1 && colour.alpha() > 0 && !(width == 1 && colour == QColor(Qt::black));
}

bool isFilled(const QQuickItem *rectangle)
{
    return rectangle->property("color").value<QColor>().alpha() > 0;
}

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

// The colour of the nearest filled rectangle around an item (none: invalid).
QColor groundOf(const QQuickItem *item)
{
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickRectangle") && isFilled(up))
            return up->property("color").value<QColor>();
    }
    return QColor();
}

// An item whose edges a text must stay within: one whose edges show (a
// frame, or a fill other than the one it lies on), a control, or an item
// that clips what it holds (but for a view that scrolls).
bool isBox(const QQuickItem *item)
{
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    if (item->inherits("QQuickRectangle"))
        return hasFrame(item) || (isFilled(item) && item->property("color").value<QColor>() != groundOf(item));
    if (item->inherits("QQuickControl"))
        return true;
    return item->clip() && !isFlickable(item);
}

QRectF paintedRect(const QQuickItem *item)
{
    if (item->inherits("QQuickImage")) {
        const qreal w = item->property("paintedWidth").toReal();
        const qreal h = item->property("paintedHeight").toReal();
        if (w > 0 && h > 0)
            return QRectF((item->width() - w) / 2, (item->height() - h) / 2, w, h);
    }
    // A text's bounding rectangle is the laid out text, placed by its alignment.
    return item->boundingRect();
}

// The room between two rectangles that do not overlap (negative: they do).
qreal gapBetween(const QRectF &a, const QRectF &b)
{
    return qMax(qMax(b.left() - a.right(), a.left() - b.right()), qMax(b.top() - a.bottom(), a.top() - b.bottom()));
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString quoted(const QQuickItem *text)
{
    return QLatin1Char('"') + text->property("text").toString() + QLatin1Char('"');
}

// A name for an item: its object name, or its type, with the nearest named
// item around it.
QString describe(const QQuickItem *item)
{
    QString name = isText(item) ? QStringLiteral("the text ") + quoted(item)
                                : (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                                : item->objectName());
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return name + QStringLiteral(" in ") + up->objectName();
    }
    return name;
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// The items from the scope down to item.
QList<QQuickItem *> chain(QQuickItem *item, const QQuickItem *scope)
{
    QList<QQuickItem *> items;
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        items.prepend(up);
        if (up == scope)
            break;
    }
    return items;
}

// Whether a is drawn after (over) b: siblings are drawn by z, then in order.
bool drawnAfter(QQuickItem *a, QQuickItem *b, const QQuickItem *scope)
{
    const QList<QQuickItem *> ca = chain(a, scope);
    const QList<QQuickItem *> cb = chain(b, scope);
    int k = 0;
    while (k < ca.size() && k < cb.size() && ca.at(k) == cb.at(k))
        ++k;
    if (k == 0 || k >= ca.size() || k >= cb.size())
        return false;
    QQuickItem *x = ca.at(k);
    QQuickItem *y = cb.at(k);
    if (x->z() != y->z())
        return x->z() > y->z();
    const QList<QQuickItem *> siblings = ca.at(k - 1)->childItems();
    return siblings.indexOf(x) > siblings.indexOf(y);
}

// Whether an item is drawn rotated against the scope.
bool isTurned(const QQuickItem *item, const QQuickItem *scope)
{
    const QPointF origin = item->mapToItem(scope, QPointF(0, 0));
    const QPointF across = item->mapToItem(scope, QPointF(100, 0));
    return qAbs(across.y() - origin.y()) > 0.5;
}

class Walker
{
public:
    explicit Walker(QQuickItem *scope) : m_scope(scope) {}

    void collect(QQuickItem *item, const QRectF &shown)
    {
        if (!item->isVisible() || item->opacity() <= 0.001)
            return;
        const QRectF own = item->mapRectToItem(m_scope, QRectF(0, 0, item->width(), item->height()));
        QRectF inside = shown;
        if (item->clip() && item != m_scope)
            inside = inside.intersected(own);
        if (isText(item)) {
            m_visuals.append({item, Kind::Text, item->mapRectToItem(m_scope, paintedRect(item)).intersected(inside)});
        } else if (isTurned(item, m_scope)) {
            // A turned shape (the marks of a gauge) is not where its
            // rectangle says; only texts are looked at there.
        } else if (item->inherits("QQuickImageBase")) {
            if (item->property("status").toInt() == 1 && !item->property("source").toUrl().isEmpty())
                m_visuals.append({item, Kind::Solid, item->mapRectToItem(m_scope, paintedRect(item)).intersected(inside)});
        } else if (item->inherits("QQuickRectangle") && item->width() > 0 && item->height() > 0) {
            if (isFilled(item))
                m_visuals.append({item, Kind::Solid, own.intersected(inside)});
            else if (hasFrame(item))
                m_visuals.append({item, Kind::Frame, own.intersected(inside)});
        }
        for (QQuickItem *child : item->childItems())
            collect(child, inside);
    }

    QStringList check()
    {
        QStringList problems;
        for (int i = 0; i < m_visuals.size(); ++i) {
            if (m_visuals.at(i).kind == Kind::Text && !m_visuals.at(i).rect.isEmpty())
                checkText(i, problems);
        }
        problems.removeDuplicates();
        return problems;
    }

private:
    void checkText(int index, QStringList &problems)
    {
        QQuickItem *text = m_visuals.at(index).item;
        const QString name = describe(text);

        const qreal contentWidth = text->property("contentWidth").toReal();
        const qreal contentHeight = text->property("contentHeight").toReal();
        if (contentWidth > text->width() + kSlack)
            problems << QStringLiteral("%1 is wider (%2) than its box (%3)").arg(name).arg(contentWidth).arg(text->width());
        if (text->property("wrapMode").toInt() != 0 && contentHeight > text->height() + kSlack)
            problems << QStringLiteral("%1 is taller (%2) than its box (%3)").arg(name).arg(contentHeight).arg(text->height());
        if (text->property("truncated").toBool() && !hasWholeTextAsToolTip(text))
            problems << QStringLiteral("%1 is cut short without its whole text as a tool tip").arg(name);

        const QRectF painted = paintedRect(text);
        for (QQuickItem *up = text->parentItem(); up; up = up->parentItem()) {
            if (isBox(up)) {
                const QRectF inBox = text->mapRectToItem(up, painted);
                const QRectF box = QRectF(0, 0, up->width(), up->height()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
                if (!box.contains(inBox)) {
                    problems << QStringLiteral("%1 runs out of %2 (%3 beside %4)")
                                    .arg(name, describe(up), rectText(inBox), rectText(box.adjusted(kSlack, kSlack, -kSlack, -kSlack)));
                    break;
                }
            }
            if (up == m_scope)
                break;
        }

        const QRectF mine = m_visuals.at(index).rect;
        const QRectF core = mine.adjusted(kSlack, kSlack, -kSlack, -kSlack);
        for (int j = 0; j < m_visuals.size(); ++j) {
            const Visual &other = m_visuals.at(j);
            if (j == index || other.rect.isEmpty() || isAncestor(other.item, text) || isAncestor(text, other.item))
                continue;
            if (!core.intersects(other.rect.adjusted(kSlack, kSlack, -kSlack, -kSlack))) {
                checkRoom(index, j, problems);
                continue;
            }
            if (other.kind == Kind::Text) {
                if (j > index)
                    problems << QStringLiteral("%1 overlaps %2").arg(name, describe(other.item));
                continue;
            }
            // A shape wholly over the text hides it on purpose (the handle of
            // a switch over one of its two words); one wholly under it is its
            // ground. Only an edge through the text shows as a collision.
            if (other.rect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(mine))
                continue;
            const bool above = drawnAfter(other.item, text, m_scope);
            if (!above && hiddenUnderGround(text, mine, other.item))
                continue;
            if (other.kind == Kind::Frame)
                problems << QStringLiteral("%1 runs across the frame of %2").arg(name, describe(other.item));
            else if (above)
                problems << QStringLiteral("%1 is partly covered by %2").arg(name, describe(other.item));
            else
                problems << QStringLiteral("%1 runs across the edge of %2").arg(name, describe(other.item));
        }
    }

    // A text that does not run into another item still keeps a gap from it:
    // a label whose lines reach the bar below it reads as stuck to it. An
    // item the text lies on (one around it, or one its ground hides) is no
    // neighbour.
    void checkRoom(int index, int j, QStringList &problems) const
    {
        const Visual &mine = m_visuals.at(index);
        const Visual &other = m_visuals.at(j);
        if (gapBetween(mine.rect, other.rect) >= kGap)
            return;
        if (other.rect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(mine.rect))
            return;
        if (other.kind == Kind::Text && (j < index || mine.rect.contains(other.rect)))
            return;
        if (!drawnAfter(other.item, mine.item, m_scope) && hiddenUnderGround(mine.item, mine.rect, other.item))
            return;
        problems << QStringLiteral("%1 touches %2 (%3 beside %4)")
                        .arg(describe(mine.item), describe(other.item), rectText(mine.rect), rectText(other.rect));
    }

    // Whether a filled item under the text (one it lies on), drawn over the
    // given item, hides that item where the text is.
    bool hiddenUnderGround(QQuickItem *text, const QRectF &where, QQuickItem *item) const
    {
        for (QQuickItem *up = text->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickRectangle") && isFilled(up)
                && up->mapRectToItem(m_scope, QRectF(0, 0, up->width(), up->height())).contains(where)
                && drawnAfter(up, item, m_scope))
                return true;
            if (up == m_scope)
                break;
        }
        return false;
    }

    static bool hasWholeTextAsToolTip(QQuickItem *text)
    {
        QQmlContext *context = qmlContext(text);
        if (!context)
            return false;
        const QQmlProperty toolTip(text, QStringLiteral("ToolTip.text"), context);
        return toolTip.isValid() && toolTip.read().toString() == text->property("text").toString();
    }

    QQuickItem *m_scope;
    QList<Visual> m_visuals;
};

} // namespace

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
}

QQuickItem *scopeItem(QObject *scope)
{
    if (auto *item = qobject_cast<QQuickItem *>(scope))
        return item;
    if (scope && scope->inherits("QQuickPopup")) {
        auto *content = scope->property("contentItem").value<QQuickItem *>();
        return content ? content->parentItem() : nullptr;
    }
    return nullptr;
}

QStringList problems(QObject *scope)
{
    QQuickItem *item = scopeItem(scope);
    if (!item)
        return {QStringLiteral("no item to look at")};
    // Drawing the window lays out what is waiting for it (layouts, popups
    // just opened), so the texts are looked at where they are shown.
    if (QQuickWindow *window = item->window())
        window->grabWindow();
    Walker walker(item);
    walker.collect(item, QRectF(0, 0, item->width(), item->height()));
    return walker.check();
}

} // namespace TextFit
