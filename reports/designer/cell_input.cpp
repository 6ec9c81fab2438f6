/*
 * Runs the import-cells dialog. The user picks a source band, one of its sources, fields from that
 * source, a target band, text or field import, and optional captions; OK then adds one row of new
 * cells to the target band. OnInitDialog fills both band boxes, OnSelChangeSourceBand offers the
 * band's source strings, and OnSelChangeSource lists the chosen source's columns as tickable
 * fields. Band entries carry the kind as data and the page index under BandIndexRole, and
 * ChosenBand checks both.
 */
#include "reports/designer/cell_input.h"

#include "platform/message_box.h"
#include "reports/designer/designer_fields.h"
#include "reports/designer/report_view.h"
#include "reports/designer/source_columns.h"
#include "reports/model/report_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr qint32 kImportedCellHeight = 800; // 8 mm
constexpr int kImportText = 0;

// The band of the chosen entry: the one at the place it was listed for, while it
// is still of the kind listed.
CReportBand *ChosenBand(CReportPage *page, const QComboBox *box)
{
    if (!page || box->currentIndex() < 0)
        return nullptr;
    // If the page's bands changed after the list was filled, an index that is now out of range or
    // holds another kind gives nullptr instead of a wrong band.
    const int index = box->currentData(CCellInput::BandIndexRole).toInt();
    CReportBand *band = index >= 0 && index < page->BandCount() ? page->Band(index) : nullptr;
    return band && band->BandKind == box->currentData().toInt() ? band : nullptr;
}

} // namespace

CCellInput::CCellInput(QWidget *parent)
    : CDesignerDialog(parent)
{
    setWindowTitle(QStringLiteral("导入单元格"));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    SourceBandBox = new QComboBox;
    TargetBandBox = new QComboBox;
    SourceBox = new QComboBox;
    ImportTypeBox = new QComboBox;
    ImportTypeBox->addItems({QStringLiteral("文本"), QStringLiteral("字段")});
    ImportTypeBox->setCurrentIndex(-1);
    CaptionBox = new QCheckBox(QStringLiteral("带前导标题"));
    FieldList = new QListWidget;
    const QList<std::pair<QString, QWidget *>> rows{{QStringLiteral("来源区段"), SourceBandBox},
                                                    {QStringLiteral("导入区段"), TargetBandBox},
                                                    {QStringLiteral("数据源"), SourceBox},
                                                    {QStringLiteral("导入类型"), ImportTypeBox}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows[row].first), row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    grid->addWidget(CaptionBox, int(rows.size()), 1);
    grid->addWidget(new QLabel(QStringLiteral("字段")), 0, 2);
    grid->addWidget(FieldList, 1, 2, int(rows.size()), 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    main->addLayout(grid);
    AddOkCancel(main);

    // activated fires only on user choices, so the setCurrentIndex(-1) calls in OnInitDialog do
    // not trigger these handlers.
    connect(SourceBandBox, &QComboBox::activated, this, [this] { OnSelChangeSourceBand(); });
    connect(SourceBox, &QComboBox::activated, this, [this] { OnSelChangeSource(); });
}

void CCellInput::OnInitDialog()
{
    SourceBandBox->clear();
    TargetBandBox->clear();
    // Every band in page order; the unused kinds 7 to 9 are not offered.
    for (qsizetype b = 0; Page && b < Page->BandCount(); ++b) {
        const CReportBand *band = Page->Band(b);
        if (!band || (band->BandKind >= 7 && band->BandKind <= 9))
            continue;
        const QString name = ReportBandKindLabel(band->BandKind);
        for (QComboBox *box : {SourceBandBox, TargetBandBox}) {
            // The kind goes in as the entry's default data, which is the value ChosenBand compares
            // with BandKind.
            box->addItem(name, band->BandKind);
            box->setItemData(box->count() - 1, int(b), BandIndexRole);
        }
    }
    SourceBandBox->setCurrentIndex(-1);
    TargetBandBox->setCurrentIndex(-1);
}

void CCellInput::OnSelChangeSourceBand()
{
    if (const CReportBand *band = ChosenBand(Page, SourceBandBox)) {
        // Its source and its detail sets, each whole, empty ones too.
        SourceBox->addItem(band->BandSource);
        SourceBox->addItem(band->DetailSwitch);
    }
}

void CCellInput::OnSelChangeSource()
{
    const QString source = SourceBox->currentText();
    if (SourceBox->currentIndex() < 0 || source.isEmpty())
        return;
    for (const DesignColumn &column : SourceColumns(SourceNodeId, source)) {
        QListWidgetItem *item = AddCheckItem(FieldList, column.Name);
        // Each field keeps its source name, which OnOK writes into a field cell's CellSource.
        item->setData(Qt::UserRole, source);
    }
}

void CCellInput::OnOK()
{
    QList<const QListWidgetItem *> fields;
    for (int row = 0; row < FieldList->count(); ++row) {
        const QListWidgetItem *item = FieldList->item(row);
        // Ticked entries are collected in list order, and that order becomes the left-to-right
        // order of the new cells.
        if (item->checkState() == Qt::Checked && !item->text().isEmpty())
            fields.append(item);
    }
    if (!PassChecks(this,
                    {{ImportTypeBox->currentIndex() < 0, QStringLiteral("请选择导入类型")},
                     {TargetBandBox->currentIndex() < 0, QStringLiteral("请选择导入区段")},
                     {fields.isEmpty(), QStringLiteral("请选择导入字段")},
                     {SourceBox->currentIndex() < 0, QStringLiteral("请选择数据源")}},
                    QStringLiteral("警告")))
        return;
    CReportBand *target = ChosenBand(Page, TargetBandBox);
    if (!target) {
        // The band is gone or has changed kind since the list was filled, so the dialog closes
        // without adding cells.
        accept();
        return;
    }

    // Under the current cell when it stands in this band, else from the top.
    const qint32 top = Canvas && Canvas->CurrentBand == target && Canvas->CurrentCell ? Canvas->CurrentCell->Rect.bottom
                                                                                      : 0;
    const bool captions = CaptionBox->isChecked();
    // With captions, each field takes two cells: the caption first, then the value.
    const qint64 count = fields.size() * (captions ? 2 : 1);
    // Example: a band 19000 wide with three fields and captions gives count 6 and width 3166. The
    // cells start at 0, 3166 … 15830, the last ends at 18996, and the remaining 4 units stay
    // empty.
    const qint32 width = qint32((qint64(target->Rect.right) - target->Rect.left) / count);
    const bool asText = ImportTypeBox->currentIndex() == kImportText;
    qint32 x = 0;
    const auto addCell = [&](qint32 kind) -> CReportCell & {
        auto cell = std::make_unique<CReportCell>();
        // Each cell runs 8 mm down from top, since heights are negative.
        cell->Rect = {x, top, x + width, top - kImportedCellHeight};
        cell->CellKind = kind;
        // The reference stays valid after the move, because only ownership passes to the band; the
        // cell object itself does not move.
        CReportCell &added = *cell;
        target->AddCell(std::move(cell));
        // x is captured by reference, so each call places the next cell directly after the
        // previous one.
        x += width;
        return added;
    };
    for (const QListWidgetItem *field : fields) {
        if (captions)
            addCell(ReportCellKind::Text).CellText = field->text();
        if (asText) {
            addCell(ReportCellKind::Text).CellText = field->text();
        } else {
            // For field import, the cell holds the field name and the source it was listed from
            // instead of text.
            CReportCell &cell = addCell(ReportCellKind::Field);
            cell.CellSource = field->data(Qt::UserRole).toString();
            cell.FieldName = field->text();
        }
    }
    accept();
}
