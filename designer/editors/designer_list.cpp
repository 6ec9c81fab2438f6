/*
 * Gives the designer's dialogs a flat table and a table with add, edit and delete buttons.
 * CDesignerList keeps each row as a top-level item of a tree widget with no branches, so a row
 * index is a top-level index, and its row accessors accept an index outside the list without
 * failing. CDesignerListBox builds the list and its three buttons and wires each button to its
 * On…Clicked method. The work itself is left to the subclass's OnAdd, OnEdit and OnDelete, and
 * edit and delete are handed the marked row.
 */
#include "designer/editors/designer_list.h"

#include "platform/control_id.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor kListBackground(247, 247, 255);
const QColor kListText(0, 0, 255);
const QColor kGridLine(192, 192, 192);

// Draws each cell as usual and then its right and bottom edges, which make the
// grid lines of the list.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each cell draws only its right and bottom edges. The cells above and to the left supply the
    // other two, so together they close into a full grid.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Saving and restoring the painter keeps the grid pen from carrying over into the next
        // cell's painting.
        painter->save();
        painter->setPen(kGridLine);
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

CDesignerList::CDesignerList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridLineDelegate(this));
    // The last column takes the rest of the width: the heading's line runs across
    // the whole list instead of stopping short in the middle of it.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    QPalette colours = palette();
    // All three colour groups get the same colours, so the list looks the same when its window is
    // inactive or the list is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, kListBackground);
        colours.setColor(group, QPalette::AlternateBase, kListBackground);
        colours.setColor(group, QPalette::Text, kListText);
    }
    setPalette(colours);
}

void CDesignerList::SetColumns(const QList<DesignerListColumn> &columns)
{
    setColumnCount(int(columns.size()));
    QStringList captions;
    for (const DesignerListColumn &column : columns)
        captions.append(column.Caption);
    setHeaderLabels(captions);
    // Widths and hiding are set by position once the header has its labels. A hidden column still
    // takes and gives back cells through Row and SetRow.
    for (int i = 0; i < int(columns.size()); ++i) {
        setColumnWidth(i, columns[i].Width);
        setColumnHidden(i, columns[i].Hidden);
    }
}

QStringList CDesignerList::Row(int row) const
{
    QStringList cells;
    const QTreeWidgetItem *item = topLevelItem(row);
    // A row outside the list has no item, so the loop never runs and the answer is an empty list.
    for (int column = 0; item && column < columnCount(); ++column)
        cells.append(item->text(column));
    return cells;
}

QString CDesignerList::Cell(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int CDesignerList::AppendRow(const QStringList &cells)
{
    auto *item = new QTreeWidgetItem(this);
    // cells.value gives an empty text where a cell is missing, and cells past the column count are
    // dropped. For example, two cells in a three-column list leave the third cell empty.
    for (int column = 0; column < columnCount(); ++column)
        item->setText(column, cells.value(column));
    return indexOfTopLevelItem(item);
}

void CDesignerList::SetRow(int row, const QStringList &cells)
{
    QTreeWidgetItem *item = topLevelItem(row);
    for (int column = 0; item && column < columnCount(); ++column)
        item->setText(column, cells.value(column));
}

void CDesignerList::RemoveRow(int row)
{
    // takeTopLevelItem gives null for an index outside the list, and deleting null does nothing,
    // so such a call is ignored.
    delete takeTopLevelItem(row);
}

int CDesignerList::SelectionMark() const
{
    // The row the user marked: keyboard focus alone makes the first row current
    // without marking it.
    const QList<QTreeWidgetItem *> marked = selectedItems();
    return marked.isEmpty() ? -1 : indexOfTopLevelItem(marked.first());
}

void CDesignerList::SetSelectionMark(int row)
{
    // Under single, whole-row selection, making the item current also selects it, so SelectionMark
    // reports it afterwards.
    setCurrentItem(topLevelItem(row));
}

CDesignerListBox::CDesignerListBox(const QList<DesignerListColumn> &columns, QWidget *parent)
    : QWidget(parent)
    , list_(new CDesignerList(this))
    , add_(new QPushButton(QStringLiteral("新增"), this))
    , edit_(new QPushButton(QStringLiteral("编辑"), this))
    , delete_(new QPushButton(QStringLiteral("删除"), this))
{
    list_->SetColumns(columns);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {add_, edit_, delete_}) {
        // Not auto-default: pressing Enter in the host dialog keeps reaching the dialog's own
        // default button rather than a list button that last had focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, [this] { OnAddClicked(); });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEditClicked(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteClicked(); });
}

void CDesignerListBox::OnEditClicked()
{
    // The answer is -1 when nothing is selected, so the button does nothing rather than work on a
    // row that is only current.
    const int row = list_->SelectionMark();
    if (row >= 0)
        OnEdit(row);
}

void CDesignerListBox::OnDeleteClicked()
{
    const int row = list_->SelectionMark();
    if (row >= 0)
        OnDelete(row);
}

void CDesignerListBox::SetControlIds(int listId, int addId, int editId, int deleteId)
{
    // Each widget gets its own id through the platform layer; the list and the buttons are set
    // separately.
    platform::setControlId(list_, listId);
    platform::setControlId(add_, addId);
    platform::setControlId(edit_, editId);
    platform::setControlId(delete_, deleteId);
}
