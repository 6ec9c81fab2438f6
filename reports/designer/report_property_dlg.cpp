#include "reports/designer/report_property_dlg.h"

#include "core/combo_select.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "platform/message_box.h"
#include "reports/designer/designer_fields.h"
#include "reports/designer/node_design.h"
#include "reports/designer/report_band_layout.h"
#include "reports/model/report_design.h"
#include "runtime/control_type_code.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// A grid's GridType is integer 8 of its record (integer 7 is its LinkMode).
constexpr int kListGrid = 0;
constexpr int kDetailGrid = 1;

QLineEdit *addMillimetres(QGridLayout *grid, int row, int column, const QString &label)
{
    auto *edit = new QLineEdit;
    edit->setMaximumWidth(70);
    grid->addWidget(new QLabel(label), row, column * 3);
    grid->addWidget(edit, row, column * 3 + 1);
    grid->addWidget(new QLabel(QStringLiteral("mm")), row, column * 3 + 2);
    return edit;
}

} // namespace

CReportPropertyDlg::CReportPropertyDlg(QWidget *parent)
    : CDesignerDialog(parent)
{
    setWindowTitle(QStringLiteral("报表属性设置"));
    auto *main = new QVBoxLayout(this);

    auto *typeRow = new QHBoxLayout;
    ReportTypeBox = new QComboBox;
    ReportTypeBox->addItems({QStringLiteral("清单报表"), QStringLiteral("主从报表")});
    typeRow->addWidget(new QLabel(QStringLiteral("报表类型")));
    typeRow->addWidget(ReportTypeBox, 1);
    main->addLayout(typeRow);

    auto *pageBox = new QGroupBox(QStringLiteral("页面设置"));
    auto *pageGrid = new QGridLayout(pageBox);
    WidthEdit = addMillimetres(pageGrid, 0, 0, QStringLiteral("页面宽度"));
    HeightEdit = addMillimetres(pageGrid, 0, 1, QStringLiteral("页面高度"));
    LeftEdit = addMillimetres(pageGrid, 1, 0, QStringLiteral("左边距"));
    RightEdit = addMillimetres(pageGrid, 1, 1, QStringLiteral("右边距"));
    TopEdit = addMillimetres(pageGrid, 2, 0, QStringLiteral("上边距"));
    BottomEdit = addMillimetres(pageGrid, 2, 1, QStringLiteral("下边距"));
    main->addWidget(pageBox);

    auto *sourceBox = new QGroupBox(QStringLiteral("数据源设置"));
    auto *sourceGrid = new QGridLayout(sourceBox);
    MasterBox = new QComboBox;
    MasterBox->setEditable(true);
    MasterBox->setInsertPolicy(QComboBox::NoInsert);
    DetailList = new QListWidget;
    sourceGrid->addWidget(new QLabel(QStringLiteral("主表控件")), 0, 0);
    sourceGrid->addWidget(MasterBox, 0, 1);
    sourceGrid->addWidget(new QLabel(QStringLiteral("从表控件")), 1, 0, Qt::AlignTop);
    sourceGrid->addWidget(DetailList, 1, 1);
    main->addWidget(sourceBox);
    AddOkCancel(main);
}

void CReportPropertyDlg::CollectSources(const CObArray &records)
{
    for (qsizetype i = 0; i < records.GetSize(); ++i) {
        const auto *record = dynamic_cast<const CDlgFile *>(records.GetAt(i));
        if (!record)
            continue;
        if (record->ControlKind == CONTROL_GRID) {
            if (record->Int8 == kListGrid)
                MasterBox->addItem(record->Name);
            else if (record->Int8 == kDetailGrid)
                AddSortedCheckItem(DetailList, record->Name);
        } else if (record->ControlKind == CONTROL_TABCTRL) {
            for (qsizetype p = 0; p < record->Children.GetSize(); ++p)
                if (const CDlgFile *page = record->Child(p))
                    CollectSources(page->Children);
        }
    }
}

void CReportPropertyDlg::OnInitDialog()
{
    MasterBox->clear();
    DetailList->clear();
    MasterBox->addItem(QString());
    sourcesRead_ = true;
    int nodeType = -1;
    QString stored;
    if (SourceNodeId >= 0 && !ReadNodeDesign(SourceNodeId, &nodeType, &stored))
        sourcesRead_ = false;
    if (sourcesRead_ && (nodeType == 2 || nodeType == 5) && !stored.isEmpty()) {
        if (const std::unique_ptr<CDlgFile> panel = ObjectCast<CDlgFile>(Base64ToObject(stored))) {
            // The panel's own query makes it a master source.
            if (!panel->Str3.isEmpty())
                MasterBox->addItem(panel->Name);
            CollectSources(panel->Children);
        } else {
            sourcesRead_ = false;
        }
    }
    if (!sourcesRead_) {
        // The sources are not known: the stored ones are shown as they are and
        // kept, never taken for none.
        for (const QString &name : SplitSourceNames(DetailSources))
            AddSortedCheckItem(DetailList, name);
        DetailList->setEnabled(false);
        platform::messageBox(this, QStringLiteral("数据源窗口的设计数据读取失败,数据源设置保持不变!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
    }
    SelectPreset(ReportTypeBox, ReportType);
    // The stored source by its whole text: "销售" is not "销售统计". One that is no
    // longer offered stays in the box and is kept.
    SelectStoredText(MasterBox, MasterSource);
    CheckNamedItems(DetailList, SplitSourceNames(DetailSources));
    WidthEdit->setText(QString::number(PageWidth));
    HeightEdit->setText(QString::number(PageHeight));
    LeftEdit->setText(QString::number(LeftMargin));
    RightEdit->setText(QString::number(RightMargin));
    TopEdit->setText(QString::number(TopMargin));
    BottomEdit->setText(QString::number(BottomMargin));
}

void CReportPropertyDlg::OnOK()
{
    int values[6] = {};
    QLineEdit *const edits[6] = {WidthEdit, HeightEdit, LeftEdit, RightEdit, TopEdit, BottomEdit};
    for (int i = 0; i < 6; ++i) {
        if (!ReadIntegerEdit(edits[i], &values[i])) {
            RefuseNonInteger(this, edits[i]);
            return;
        }
    }
    const auto [width, height, left, right, top, bottom] = values;
    // Sizes and margins are taken as typed, zero and negative ones too, within
    // the lengths a stored design keeps: each of them, the bands' right side
    // (the width less the right margin), and the bands moved by a changed top
    // margin. Beyond that the saved design would no longer open. The message
    // names the field.
    const QString beyond = QStringLiteral("%1不能超过%2毫米!");
    const QString labels[6] = {QStringLiteral("页面宽度"), QStringLiteral("页面高度"), QStringLiteral("左边距"),
                               QStringLiteral("右边距"),   QStringLiteral("上边距"),   QStringLiteral("下边距")};
    for (int i = 0; i < 6; ++i) {
        if (!IsReportLength(values[i])) {
            PassChecks(this, {{true, beyond.arg(labels[i]).arg(kMaxReportLengthMm)}});
            edits[i]->setFocus();
            return;
        }
    }
    if (!PassChecks(this, {{!IsReportLength(qint64(width) - right),
                            QStringLiteral("页面宽度与右边距之差不能超过%1毫米!").arg(kMaxReportLengthMm)},
                           {Page && !BandsFitTopMargin(*Page, TopMargin, top),
                            QStringLiteral("上边距为%1毫米时,区段将移到%2毫米之外!").arg(top).arg(kMaxReportLengthMm)}}))
        return;

    // The text of the chosen entry; typed text without a chosen entry keeps the old value.
    if (const int master = ChosenComboEntry(MasterBox); master >= 0)
        MasterSource = MasterBox->itemText(master);
    if (sourcesRead_)
        DetailSources = CheckedTexts(DetailList).join(QLatin1Char(';'));
    ReportType = PresetCode(ReportTypeBox);
    PageWidth = width;
    PageHeight = height;
    LeftMargin = left;
    RightMargin = right;
    TopMargin = top;
    BottomMargin = bottom;
    accept();
}
