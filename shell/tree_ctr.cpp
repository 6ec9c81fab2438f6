#include "shell/tree_ctr.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// A drag that begins sooner after the press is a slip of the hand.
constexpr qint64 kMinPressMs = 60;
// Nearer the left edge than this, a drop goes to the root.
constexpr int kRootMargin = 20;
// The hot spot of the drag image.
const QPoint kHotSpot(8, 8);

bool IsAncestorOf(const QTreeWidgetItem *ancestor, const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

} // namespace

CTreeCtr::CTreeCtr(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(HoverInterval);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
    scrollTimer_.setInterval(ScrollInterval);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { OnScrollTimer(); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { SelectedItem = current; });
}

QTreeWidgetItem *CTreeCtr::CopyBranch(QTreeWidgetItem *item, QTreeWidgetItem *newParent, QTreeWidgetItem *after)
{
    if (!item)
        return nullptr;
    // The whole branch is copied before the copy is placed, so that a copy into
    // the branch itself holds the branch as it was.
    QTreeWidgetItem *copy = item->clone();
    if (newParent) {
        const int at = after && after->parent() == newParent ? newParent->indexOfChild(after) + 1 : newParent->childCount();
        newParent->insertChild(at, copy);
    } else {
        const int at = after && !after->parent() ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
        insertTopLevelItem(at, copy);
    }
    return copy;
}

void CTreeCtr::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressTime_.start();
        pressPoint_ = event->position().toPoint();
        pressItem_ = itemAt(pressPoint_);
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtr::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    hoverTimer_.start();
    lastPoint_ = at;
    if (!Dragging && (event->buttons() & Qt::LeftButton) && pressItem_
        && (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag begins: only where dragging is on, and not at once after the press.
        if (DragEnabled && pressTime_.isValid() && pressTime_.elapsed() >= kMinPressMs
            && (pressItem_->flags() & Qt::ItemIsDragEnabled))
            BeginDrag(pressItem_, at);
        pressItem_ = nullptr;
    }
    if (!Dragging) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    dragImage_->move(at - kHotSpot);
    SetDropTarget(at.x() < kRootMargin ? nullptr : itemAt(at));
}

void CTreeCtr::mouseReleaseEvent(QMouseEvent *event)
{
    pressItem_ = nullptr;
    if (!Dragging || event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    Drop();
}

void CTreeCtr::contextMenuEvent(QContextMenuEvent *event)
{
    if (Menu)
        Menu->exec(event->globalPos());
}

void CTreeCtr::BeginDrag(QTreeWidgetItem *item, const QPoint &at)
{
    Dragging = true;
    DragItem = item;
    DropTarget = nullptr;
    // The item's picture follows the pointer.
    dragImage_ = new QLabel(viewport());
    dragImage_->setPixmap(viewport()->grab(visualItemRect(item)));
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->adjustSize();
    dragImage_->move(at - kHotSpot);
    dragImage_->show();
    scrollTicks_ = 0;
    scrollTimer_.start();
}

void CTreeCtr::SetDropTarget(QTreeWidgetItem *item)
{
    if (DropTarget == item)
        return;
    if (DropTarget)
        DropTarget->setBackground(0, QBrush());
    DropTarget = item;
    if (DropTarget)
        DropTarget->setBackground(0, palette().brush(QPalette::Highlight));
}

void CTreeCtr::EndDrag()
{
    Dragging = false;
    delete dragImage_;
    dragImage_ = nullptr;
    scrollTimer_.stop();
    SetDropTarget(nullptr);
}

void CTreeCtr::Drop()
{
    QTreeWidgetItem *target = DropTarget;
    QTreeWidgetItem *dragged = DragItem;
    EndDrag();
    DragItem = nullptr;
    if (!target && DropParentWhenNone) {
        target = DropParentWhenNone();
        if (!target)
            return;
    }
    if (!dragged || target == dragged)
        return;
    if (target)
        target->setExpanded(true);
    // The copy is taken whole before it is placed, so a branch dropped on one
    // of its own descendants is copied once, as it was; it then stays in its old
    // place too (deleting it would take the copy with it).
    QTreeWidgetItem *copy = CopyBranch(dragged, target);
    if (!IsAncestorOf(dragged, target))
        delete dragged;
    setCurrentItem(copy);
}

void CTreeCtr::OnHoverTimer()
{
    hoverTimer_.stop();
    if (!Dragging)
        return;
    if (QTreeWidgetItem *item = itemAt(lastPoint_)) {
        setCurrentItem(item);
        item->setExpanded(true);
    }
}

void CTreeCtr::OnScrollTimer()
{
    if (!Dragging)
        return;
    ++scrollTicks_;
    const int y = viewport()->mapFromGlobal(QCursor::pos()).y();
    const int top = 0;
    const int bottom = viewport()->height();
    // Nearer the edge (or past it) scrolls on more ticks: every (6 - d)-th tick,
    // d counting 20-pixel steps, every tick from 6 steps on.
    const auto due = [this](int d) { return d >= 6 || scrollTicks_ % (6 - d) == 0; };
    QScrollBar *bar = verticalScrollBar();
    if (y < top + 10) {
        const int d = (top - y + 10) / 20;
        if (due(d)) {
            bar->setValue(bar->value() - 1);
            SetDropTarget(itemAt(QPoint(kRootMargin, 1)));
        }
    } else if (y >= bottom - 10) {
        const int d = (y - (bottom - 10)) / 20;
        if (due(d)) {
            bar->setValue(bar->value() + 1);
            SetDropTarget(itemAt(QPoint(kRootMargin, bottom - 2)));
        }
    }
}
