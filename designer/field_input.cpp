/*
 * Runs the control-import dialog. The user picks an import source (the parent node's data sources,
 * the panel's own, or a custom layout), checks fields of one source and sets grid and size
 * numbers. OK serialises every choice into an XML text left in Result. Choosing a source kind
 * fills SourceList from a per-kind cache that LoadDataSources fills from the node's stored design,
 * using ParentNodeId or PanelNodeId. Choosing a source lists its query's columns as checkable
 * items that carry their type. For the custom kind, FitsRoom first refuses row or column counts
 * that would not fit in Room.
 */
#include "designer/field_input.h"

#include "data/data_dialog.h"
#include "designer/design_columns.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/xml_stream_writer.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>

namespace {

// A layout number: any integer, as typed.
QSpinBox *NumberEdit(int value)
{
    auto *edit = new QSpinBox;
    // Negative sizes and gaps can be entered, so the fitting arithmetic below clamps them.
    edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edit->setValue(value);
    return edit;
}

// Appends sources in record order. Grids bring their own fields, and trees bring 0 and an empty
// string in two places. Pages of a tab control are walked recursively, and any other record, or
// any entry that is not a CDlgFile, is skipped.
void CollectDataSources(const CObArray &records, QList<DataSourceEntry> &sources)
{
    for (qsizetype i = 0; i < records.GetSize(); ++i) {
        auto *record = dynamic_cast<CDlgFile *>(records.GetAt(i));
        if (!record)
            continue;
        if (record->ControlKind == CONTROL_GRID) {
            sources.append({record->Int7, record->Caption, record->Str3, record->Name});
        } else if (record->ControlKind == CONTROL_TREE) {
            sources.append({0, record->Caption, QString(), record->Name});
        } else if (record->ControlKind == CONTROL_TABCTRL) {
            // The sources on the pages count; a group box is not looked into.
            for (qsizetype p = 0; p < record->Children.GetSize(); ++p)
                if (auto *page = dynamic_cast<CDlgFile *>(record->Children.GetAt(p)))
                    CollectDataSources(page->Children, sources);
        }
    }
}

} // namespace

CFieldInput::CFieldInput(QWidget *parent)
    : QDialog(parent)
    , SourceKind(new QComboBox)
    , SourceList(new QListWidget)
    , FieldList(new QListWidget)
    , Rows(NumberEdit(0))
    , Columns(NumberEdit(0))
    , WithCaptions(new QCheckBox(QStringLiteral("带控件标题")))
    , CaptionWidth(NumberEdit(60))
    , CaptionHeight(NumberEdit(25))
    , ControlWidth(NumberEdit(100))
    , ControlHeight(NumberEdit(25))
    , HorizontalGap(NumberEdit(10))
    , VerticalGap(NumberEdit(10))
    , SelectAll(new QCheckBox(QStringLiteral("全选")))
{
    setWindowTitle(QStringLiteral("导入控件"));
    SourceKind->addItems({QStringLiteral("从父节点数据源导入"), QStringLiteral("从本窗口数据源导入"),
                          QStringLiteral("自定义导入")});
    // No source kind is chosen at first, so OnOK refuses until the user picks one, and picking the
    // first item still counts as a change.
    SourceKind->setCurrentIndex(-1);

    auto *sources = new QGridLayout;
    sources->addWidget(new QLabel(QStringLiteral("导入来源")), 0, 0);
    sources->addWidget(SourceKind, 0, 1);
    sources->addWidget(new QLabel(QStringLiteral("数据源")), 1, 0);
    sources->addWidget(new QLabel(QStringLiteral("字段")), 1, 1);
    sources->addWidget(SourceList, 2, 0);
    sources->addWidget(FieldList, 2, 1);
    sources->addWidget(SelectAll, 3, 1);

    auto *layoutBox = new QGroupBox(QStringLiteral("布局"));
    auto *numbers = new QGridLayout(layoutBox);
    const auto add = [numbers](int row, int column, const QString &label, QWidget *edit) {
        numbers->addWidget(new QLabel(label), row, column * 2);
        numbers->addWidget(edit, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("行数"), Rows);
    add(0, 1, QStringLiteral("列数"), Columns);
    numbers->addWidget(WithCaptions, 1, 0, 1, 2);
    add(2, 0, QStringLiteral("标题宽"), CaptionWidth);
    add(2, 1, QStringLiteral("标题高"), CaptionHeight);
    add(3, 0, QStringLiteral("控件宽"), ControlWidth);
    add(3, 1, QStringLiteral("控件高"), ControlHeight);
    add(4, 0, QStringLiteral("横向间隙"), HorizontalGap);
    add(4, 1, QStringLiteral("纵向间隙"), VerticalGap);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // OK goes through OnOK, which validates before it calls accept().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addLayout(sources);
    main->addWidget(layoutBox);
    main->addWidget(buttons);

    // These are connected after setup, so the setCurrentIndex(-1) above does not run the handlers.
    connect(SourceKind, &QComboBox::currentIndexChanged, this, [this] { OnSourceKindChanged(); });
    connect(SourceList, &QListWidget::currentRowChanged, this, [this] { OnDataSourceChanged(); });
    connect(SelectAll, &QCheckBox::clicked, this, [this] { OnSelectAll(); });
}

QList<DataSourceEntry> *CFieldInput::SourcesOf(int kind)
{
    // Only kinds 0 and 1 have a cache; the custom kind and -1 give null.
    return kind == 0 ? &ParentSources : kind == 1 ? &OwnSources : nullptr;
}

void CFieldInput::LoadDataSources(int nodeId, QList<DataSourceEntry> &sources)
{
    // A filled cache is not queried again, so a kind keeps its first sources while the dialog
    // lives. A node that yielded nothing is queried again on each choice.
    if (!sources.isEmpty())
        return;
    QList<ResultRow> rows;
    if (!QueryRows(QString::asprintf("select NodeType,ShowObject from model where id=%d", nodeId), &rows, true)
        || rows.isEmpty())
        return;
    const int nodeType = rows[0].value(QStringLiteral("NODETYPE")).toInt();
    const QString design = rows[0].value(QStringLiteral("SHOWOBJECT"));
    // Only node types 2 and 5 are read here; any other type, or an empty design, gives no sources.
    if ((nodeType != 2 && nodeType != 5) || design.isEmpty())
        return;
    const std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(Base64ToObject(design));
    if (!root)
        return;
    // The root itself becomes the first source, but only when its Int7 is not negative.
    if (root->Int7 >= 0)
        sources.append({root->Int7, root->Str3, root->Str4, root->Name});
    CollectDataSources(root->Children, sources);
}

void CFieldInput::OnSourceKindChanged()
{
    const int kind = SourceKind->currentIndex();
    if (kind < 0)
        return;
    SourceList->clear();
    FieldList->clear();
    // Rows is enabled only for the custom kind, yet OnOK writes its value for every kind.
    const bool custom = kind == 2;
    SourceList->setEnabled(!custom);
    FieldList->setEnabled(!custom);
    Rows->setEnabled(custom);
    if (custom)
        return;
    QList<DataSourceEntry> &sources = *SourcesOf(kind);
    LoadDataSources(kind == 0 ? ParentNodeId : PanelNodeId, sources);
    for (const DataSourceEntry &entry : sources)
        SourceList->addItem(entry.Name);
}

void CFieldInput::OnDataSourceChanged()
{
    FieldList->clear();
    const int row = SourceList->currentRow();
    if (row < 0)
        return;
    // The list holds the sources in their array's order: the chosen row is the
    // source, whatever other source bears the same name.
    QString query;
    // The cache is null for the custom kind, and the size check guards against a row with no
    // matching entry.
    if (const QList<DataSourceEntry> *sources = SourcesOf(SourceKind->currentIndex()); sources && row < sources->size())
        query = sources->at(row).SqlText;
    // A source without query text shows no fields.
    if (query.isEmpty())
        return;
    // Each column becomes an unchecked, checkable item with its type kept under Qt::UserRole,
    // which OnOK writes as TYPE.
    for (const DesignColumn &column : RequestQueryColumns(query)) {
        auto *item = new QListWidgetItem(column.Name, FieldList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, column.Type);
    }
}

void CFieldInput::OnSelectAll()
{
    // This applies only to the items listed now; a field list refilled later starts unchecked
    // whatever the box shows.
    const Qt::CheckState state = SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < FieldList->count(); ++i)
        FieldList->item(i)->setCheckState(state);
}

// Counts the cells that fit. One gap is added to the room because the last cell needs no trailing
// gap. For example, room 300, step 110 and gap 10 give 310/110 = 2. The result lies between 1 and
// the room, and is 1 when the room is 0 or less.
int CFieldInput::FittingCount(int room, int step, int gap)
{
    // Each cell takes at least one pixel, gaps and sizes below that included.
    const qint64 fitting = (qint64(room) + std::max(gap, 0)) / std::max<qint64>(qint64(step), 1);
    return int(std::clamp<qint64>(fitting, 1, room > 0 ? room : 1));
}

bool CFieldInput::FitsRoom()
{
    // An invalid Room means no limit is known, so any counts pass.
    if (!Room.isValid())
        return true;
    // With captions, each column also spends the caption width plus a gap. For example, caption
    // 60, gap 10 and control 100 give a step of 180, so a width of 500 fits (500+10)/180 = 2
    // columns.
    const qint64 captions = WithCaptions->isChecked() ? qint64(CaptionWidth->value()) + HorizontalGap->value() : 0;
    // The sum is computed in 64 bits and clamped into 1..INT_MAX so that extreme spin values
    // neither overflow nor divide by zero.
    const int columnStep = int(std::clamp<qint64>(captions + ControlWidth->value() + HorizontalGap->value(), 1, INT_MAX));
    const int rowStep = int(std::clamp<qint64>(qint64(ControlHeight->value()) + VerticalGap->value(), 1, INT_MAX));
    const int rows = FittingCount(Room.height(), rowStep, VerticalGap->value());
    const int columns = FittingCount(Room.width(), columnStep, HorizontalGap->value());
    // Reports the limit, focuses and selects the offending box, and returns false so OnOK stops.
    const auto refuse = [this](QSpinBox *field, const QString &label, int most) {
        platform::messageBox(this, QStringLiteral("%1不能超过%2:再多,窗口里就放不下了").arg(label).arg(most),
                             ApplicationTitle(), platform::MB_OK);
        field->setFocus();
        field->selectAll();
        return false;
    };
    // Rows are checked before columns, so only the first excess is reported.
    if (Rows->value() > rows)
        return refuse(Rows, QStringLiteral("行数"), rows);
    if (Columns->value() > columns)
        return refuse(Columns, QStringLiteral("列数"), columns);
    return true;
}

void CFieldInput::OnOK()
{
    const int kind = SourceKind->currentIndex();
    if (kind < 0) {
        platform::messageBox(this, QStringLiteral("请选择导入来源"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    // The fit is checked only for the custom kind; the other kinds write their counts unchecked.
    if (kind == 2 && !FitsRoom())
        return;
    XmlStreamWriter document(QStringLiteral("Contents"));
    const auto number = [&document](const char *name, int value) {
        document.AddElement(QString::fromLatin1(name), QString::number(value));
    };
    // Every number is written for every kind, including Rows when it is disabled.
    number("LEAD", kind);
    number("ROWCNT", Rows->value());
    number("COLCNT", Columns->value());
    number("GETCAP", WithCaptions->isChecked() ? 1 : 0);
    number("CAPWID", CaptionWidth->value());
    number("CAPHGT", CaptionHeight->value());
    number("CTRLWID", ControlWidth->value());
    number("CTRLHGT", ControlHeight->value());
    number("HSIZE", HorizontalGap->value());
    number("VSIZE", VerticalGap->value());
    // ITEM is always present. It is empty for the custom kind or when no field is checked.
    document.BeginElement(QStringLiteral("ITEM"));
    for (int i = 0; kind != 2 && i < FieldList->count(); ++i) {
        const QListWidgetItem *item = FieldList->item(i);
        if (item->checkState() == Qt::Checked)
            document.AddElement(QStringLiteral("FIELD"), item->text(), QStringLiteral("TYPE"),
                                QString::number(item->data(Qt::UserRole).toInt()));
    }
    document.EndElement();
    const QString text = document.Finish();
    // Result is set only on this path, so a cancel leaves it as it was.
    Result = text;
    accept();
}
