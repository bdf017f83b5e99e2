#pragma once

// Looks over the texts shown below one item (a window's content, a popup) and
// reports every text that does not fit, under the interface's fitting rule:
//
// - a text stays inside its own box: no wider than its item, and no taller
//   where it wraps (a text may shrink itself to fit, down to a readable size);
// - a text is not cut short: an elided text counts only where the whole text
//   is its tool tip;
// - a text stays inside every box around it whose edges show (a frame, a
//   fill other than the one it lies on), every control and every clipping
//   item other than a scrolled view;
// - a text is not partly covered by a picture, a filled rectangle or another
//   text, nor runs across the edge of a shape or frame beside it where that
//   edge shows (a shape wholly over a text hides it on purpose, as the handle
//   of a switch does; turned shapes, such as the marks of a gauge, are left
//   out);
// - a text keeps a gap of 2 pixels from whatever is drawn beside it (a bar
//   below a label, the next label, a picture), but for what it lies on.
//
// Each problem is one line naming the text and what it collides with.

#include <QStringList>

class QObject;
class QQuickItem;

namespace TextFit {

QStringList problems(QObject *scope);

// The item below which a scope's items lie: the item itself, or the item of
// a Controls 2 popup (background, header, content and footer).
QQuickItem *scopeItem(QObject *scope);

// A text item that shows a text.
bool isText(const QQuickItem *item);

} // namespace TextFit
