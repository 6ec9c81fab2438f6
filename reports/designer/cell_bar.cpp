/*
 * Builds the cell bar as one row: four edge edits, four border boxes and two alignment drop-downs,
 * each tagged with its control id. cellField maps every id to the CReportCell field it edits.
 * Update copies a cell into the controls, and the three handlers copy one control back into the
 * view's current cell, then call Changed to mark the view modified and repaint. Top and bottom are
 * shown as positive numbers and stored negated. An edge that AcceptCellEdge turns down leaves the
 * cell unchanged.
 */
#include "reports/designer/cell_bar.h"

#include "platform/control_id.h"
#include "reports/designer/designer_fields.h"
#include "reports/designer/report_view.h"
#include "reports/model/report_cell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdlib>

namespace {

// Index of the empty last entry in each alignment drop-down; it is selected when there is no cell.
constexpr int kEmptyAlignment = 3;

// The cell field a control edits.
template <class Cell>
auto cellField(Cell &cell, int id) -> decltype(&cell.LeftBorder)
{
    // Returns a pointer to a qint32 field, const when the cell is const, so Update reads and the
    // handlers write through the same mapping. Ids outside the three id arrays give nullptr, and
    // no caller here passes such an id.
    switch (id) {
    case CCellBar::IDC_CELL_LEFT: return &cell.Rect.left;
    case CCellBar::IDC_CELL_RIGHT: return &cell.Rect.right;
    case CCellBar::IDC_CELL_TOP: return &cell.Rect.top;
    case CCellBar::IDC_CELL_BOTTOM: return &cell.Rect.bottom;
    case CCellBar::IDC_LEFT_BORDER: return &cell.LeftBorder;
    case CCellBar::IDC_RIGHT_BORDER: return &cell.RightBorder;
    case CCellBar::IDC_TOP_BORDER: return &cell.TopBorder;
    case CCellBar::IDC_BOTTOM_BORDER: return &cell.BottomBorder;
    case CCellBar::IDC_HORZ_ALIGN: return &cell.HAlign;
    case CCellBar::IDC_VERT_ALIGN: return &cell.VAlign;
    default: return nullptr;
    }
}

QString edgeLabel(int id)
{
    switch (id) {
    case CCellBar::IDC_CELL_LEFT: return QStringLiteral("左");
    case CCellBar::IDC_CELL_RIGHT: return QStringLiteral("右");
    case CCellBar::IDC_CELL_TOP: return QStringLiteral("上");
    default: return QStringLiteral("下");
    }
}

bool isNegated(int id)
{
    return id == CCellBar::IDC_CELL_TOP || id == CCellBar::IDC_CELL_BOTTOM;
}

const int kEdits[] = {CCellBar::IDC_CELL_LEFT, CCellBar::IDC_CELL_RIGHT, CCellBar::IDC_CELL_TOP,
                      CCellBar::IDC_CELL_BOTTOM};
const int kBorders[] = {CCellBar::IDC_LEFT_BORDER, CCellBar::IDC_RIGHT_BORDER, CCellBar::IDC_TOP_BORDER,
                        CCellBar::IDC_BOTTOM_BORDER};
const int kAlignments[] = {CCellBar::IDC_HORZ_ALIGN, CCellBar::IDC_VERT_ALIGN};

} // namespace

CCellBar::CCellBar(CReportView *view, QWidget *parent)
    : QWidget(parent)
    , view_(view)
{
    platform::setControlId(this, IDD_CELL_BAR);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    const QString editLabels[] = {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"),
                                  QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit;
        // Room for the widest rectangle a sheet has, in 0.01 mm.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 12);
        platform::setControlId(edit, kEdits[i]);
        row->addWidget(new QLabel(editLabels[i]));
        row->addWidget(edit);
        const int id = kEdits[i];
        // textEdited fires only when the user types, not on Update's setText calls, so refreshing
        // the bar never writes back into a cell.
        connect(edit, &QLineEdit::textEdited, this, [this, id] { OnEditChanged(id); });
    }
    row->addSpacing(12);
    const QString borderLabels[] = {QStringLiteral("左边框"), QStringLiteral("右边框"), QStringLiteral("上边框"),
                                    QStringLiteral("下边框")};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(borderLabels[i]);
        platform::setControlId(box, kBorders[i]);
        row->addWidget(box);
        const int id = kBorders[i];
        connect(box, &QCheckBox::clicked, this, [this, id] { OnBorderClicked(id); });
    }
    row->addSpacing(12);
    const QStringList entries[] = {{QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右"), QString()},
                                   {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下"), QString()}};
    const QString alignLabels[] = {QStringLiteral("文字左右对齐"), QStringLiteral("文字上下对齐")};
    for (int i = 0; i < 2; ++i) {
        auto *box = new QComboBox;
        box->addItems(entries[i]);
        box->setMinimumWidth(50);
        platform::setControlId(box, kAlignments[i]);
        row->addWidget(new QLabel(alignLabels[i]));
        row->addWidget(box);
        const int id = kAlignments[i];
        // activated, like clicked above, fires only on a user choice, so setCurrentIndex and
        // setChecked inside Update never reach the handlers.
        connect(box, &QComboBox::activated, this, [this, id] { OnAlignChosen(id); });
    }
    row->addStretch();
    Update(nullptr);
}

QLineEdit *CCellBar::Edit(int id) const
{
    return platform::controlById<QLineEdit>(this, id);
}

QCheckBox *CCellBar::Border(int id) const
{
    return platform::controlById<QCheckBox>(this, id);
}

QComboBox *CCellBar::Alignment(int id) const
{
    return platform::controlById<QComboBox>(this, id);
}

void CCellBar::Update(const CReportCell *cell)
{
    for (const int id : kEdits) {
        QLineEdit *edit = Edit(id);
        const qint32 value = cell ? *cellField(*cell, id) : 0;
        // Example: a top stored as -1500 shows as 1500. Widening to 64 bits keeps std::abs defined
        // even for the smallest qint32.
        edit->setText(cell ? QString::number(isNegated(id) ? std::abs(qint64(value)) : qint64(value)) : QString());
    }
    for (const int id : kBorders)
        Border(id)->setChecked(cell && *cellField(*cell, id) != 0);
    for (const int id : kAlignments) {
        QComboBox *box = Alignment(id);
        const qint32 value = cell ? *cellField(*cell, id) : kEmptyAlignment;
        // A stored value outside the entries clears the selection rather than showing a wrong
        // entry. With no cell, the value 3 selects the empty entry.
        box->setCurrentIndex(value >= 0 && value < box->count() ? int(value) : -1);
    }
}

void CCellBar::OnEditChanged(int id)
{
    if (!view_ || !view_->CurrentCell)
        return;
    const int value = LeadingInteger(Edit(id)->text());
    // Typing 1500 in the top edit gives an edge of -1500.
    const qint64 edge = isNegated(id) ? -qint64(value) : qint64(value);
    // An edge the stored design could not hold is refused as it is typed:
    // the bar shows the cell as it stays.
    if (!AcceptCellEdge(this, edgeLabel(id), edge)) {
        // Rewrites every edit from the unchanged cell, which drops the refused text.
        Update(view_->CurrentCell);
        return;
    }
    *cellField(*view_->CurrentCell, id) = qint32(edge);
    Changed();
}

void CCellBar::OnBorderClicked(int id)
{
    // Without a current cell, the click changes only the box. Otherwise the cell's flag becomes 1
    // or 0, and Update shows any nonzero flag as ticked.
    if (!view_ || !view_->CurrentCell)
        return;
    *cellField(*view_->CurrentCell, id) = Border(id)->isChecked() ? 1 : 0;
    Changed();
}

void CCellBar::OnAlignChosen(int id)
{
    // The chosen index is stored as the alignment itself, so picking the empty entry stores 3.
    if (!view_ || !view_->CurrentCell)
        return;
    *cellField(*view_->CurrentCell, id) = Alignment(id)->currentIndex();
    Changed();
}

void CCellBar::Changed()
{
    // Only reached after a handler has checked view_, so view_ is not null here.
    view_->Modified = 1;
    view_->RedrawCanvas();
}
