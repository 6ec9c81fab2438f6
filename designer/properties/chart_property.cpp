/*
 * Edits a chart control's design. ChartDesign moves the chart members between a design record's
 * integer and string slots and a CChartView, and CChartProperty edits the ChartDesign that Chart
 * points to. OnInitDialog lists the canvas grids and copies the design into the fields.
 * LoadFieldList asks for the columns of either the chosen grid's query or the typed SQL, then
 * fills the X-field list and the checkable colour list of value fields. OnOK checks a copy before
 * writing it back, and the seven type buttons map to chart types through kTypeOfButton.
 */
#include "designer/properties/chart_property.h"

#include "designer/design_columns.h"
#include "designer/dlg_view.h"

#include "controls/chart_view.h"
#include "controls/color_list_box.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_grid.h"

#include "core/clear_unresolved_params.h"
#include "core/dlg_file.h"
#include "data/database_kind.h"
#include "platform/control_id.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The ADO type codes of the columns offered as value fields.
bool IsValueColumn(int type)
{
    // Type codes 2 to 6 and 16 to 21 are listed as value fields; every column is still offered as
    // an X field.
    return (type >= 2 && type <= 6) || (type >= 16 && type <= 21);
}

// The picture of a type button: a small chart of its kind, drawn here.
QIcon ChartTypeIcon(int button)
{
    // Each picture is drawn on a 32×32 white pixmap. QPainter pie angles are in sixteenths of a
    // degree, so 16 * 130 is a 130-degree slice.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(40, 90, 200), red(210, 60, 50), green(50, 160, 70);
    p.setPen(QPen(Qt::black, 1));
    const auto axes = [&] {
        // The axes run along the bottom and left edges and meet at (4, 28), the baseline the bars
        // grow up from.
        p.drawLine(4, 28, 29, 28);
        p.drawLine(4, 28, 4, 3);
    };
    switch (button) {
    case 0: // bars
        axes();
        p.fillRect(8, 16, 5, 12, blue);
        p.fillRect(15, 8, 5, 20, red);
        p.fillRect(22, 12, 5, 16, green);
        break;
    case 1: // lines
        axes();
        p.setPen(QPen(blue, 2));
        p.drawPolyline(QPolygon({QPoint(6, 24), QPoint(12, 14), QPoint(19, 19), QPoint(28, 6)}));
        break;
    case 2: // pie
        p.setBrush(blue);
        // The three slices, 130, 140 and 90 degrees, make a full circle.
        p.drawPie(QRect(3, 3, 26, 26), 0, 16 * 130);
        p.setBrush(red);
        p.drawPie(QRect(3, 3, 26, 26), 16 * 130, 16 * 140);
        p.setBrush(green);
        p.drawPie(QRect(3, 3, 26, 26), 16 * 270, 16 * 90);
        break;
    case 3: // horizontal bars
        axes();
        p.fillRect(5, 6, 14, 5, blue);
        p.fillRect(5, 13, 22, 5, red);
        p.fillRect(5, 20, 10, 5, green);
        break;
    case 4: // area
        axes();
        p.setBrush(QColor(40, 90, 200, 160));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygon({QPoint(5, 27), QPoint(5, 20), QPoint(13, 12), QPoint(20, 17), QPoint(28, 7),
                                QPoint(28, 27)}));
        break;
    case 5: // stacked bars
        axes();
        for (int i = 0; i < 3; ++i) {
            // The blue part grows and the red part shrinks: for i = 0 they are 6 and 8 high, for i
            // = 2 they are 12 and 4. Each red part sits on top of its blue one.
            const int x = 8 + 7 * i, h1 = 6 + 3 * i, h2 = 8 - 2 * i;
            p.fillRect(x, 28 - h1, 5, h1, blue);
            p.fillRect(x, 28 - h1 - h2, 5, h2, red);
        }
        break;
    // Button 6, and any other index, draws a ring.
    default: // ring
        p.setBrush(blue);
        p.drawPie(QRect(3, 3, 26, 26), 0, 16 * 200);
        p.setBrush(green);
        p.drawPie(QRect(3, 3, 26, 26), 16 * 200, 16 * 160);
        p.setBrush(Qt::white);
        // A white disc over the centre turns the pie into a ring.
        p.drawEllipse(QRect(11, 11, 10, 10));
        break;
    }
    return QIcon(pixmap);
}

} // namespace

ChartDesign ChartDesign::FromRecord(const CDlgFile &record)
{
    // The const_cast lets the slot accessors be called; this function only reads slots, integers 5
    // to 11 and strings 1 to 8.
    auto &r = const_cast<CDlgFile &>(record);
    ChartDesign chart;
    chart.ChartType = r.Integer(5);
    chart.DataGetType = r.Integer(6);
    chart.ShowType = r.Integer(7);
    chart.XAngle = r.Integer(8);
    chart.Coordinate = r.Integer(9);
    chart.PageRecordCnt = r.Integer(10);
    chart.ChartGetData = r.Integer(11);
    chart.Name = r.String(1);
    chart.MastGrid = r.String(2);
    chart.SignField = r.String(3);
    chart.DataGetField = r.String(4);
    chart.ChartCaption = r.String(5);
    chart.XCaption = r.String(6);
    chart.YCaption = r.String(7);
    chart.DataSQL = r.String(8);
    return chart;
}

// Uses the same slots as FromRecord, so a design written here reads back unchanged.
void ChartDesign::ToRecord(CDlgFile &record) const
{
    record.Integer(5) = ChartType;
    record.Integer(6) = DataGetType;
    record.Integer(7) = ShowType;
    record.Integer(8) = XAngle;
    record.Integer(9) = Coordinate;
    record.Integer(10) = PageRecordCnt;
    record.Integer(11) = ChartGetData;
    record.String(1) = Name;
    record.String(2) = MastGrid;
    record.String(3) = SignField;
    record.String(4) = DataGetField;
    record.String(5) = ChartCaption;
    record.String(6) = XCaption;
    record.String(7) = YCaption;
    record.String(8) = DataSQL;
}

ChartDesign ChartDesign::FromChart(const CChartView &view)
{
    ChartDesign chart;
    chart.ChartType = view.ChartType;
    chart.DataGetType = view.DataGetType;
    chart.ShowType = view.ShowType;
    chart.XAngle = view.XAngle;
    chart.Coordinate = view.Coordinate;
    chart.PageRecordCnt = view.PageRecordCnt;
    chart.ChartGetData = view.ChartGetData;
    chart.Name = view.ControlName();
    chart.MastGrid = view.MastGrid;
    chart.SignField = view.SignField;
    chart.DataGetField = view.DataGetField;
    chart.ChartCaption = view.ChartCaption;
    chart.XCaption = view.XCaption;
    chart.YCaption = view.YCaption;
    chart.DataSQL = view.DataSQL;
    return chart;
}

void ChartDesign::ToChart(CChartView &view) const
{
    view.ChartType = ChartType;
    view.DataGetType = DataGetType;
    view.ShowType = ShowType;
    view.XAngle = XAngle;
    view.Coordinate = Coordinate;
    view.PageRecordCnt = PageRecordCnt;
    view.ChartGetData = ChartGetData;
    view.SetControlName(Name);
    // The Qt object name is set to the design name as well as the control name.
    view.setObjectName(Name);
    view.MastGrid = MastGrid;
    view.SignField = SignField;
    view.DataGetField = DataGetField;
    view.ChartCaption = ChartCaption;
    view.XCaption = XCaption;
    view.YCaption = YCaption;
    view.DataSQL = DataSQL;
}

CChartProperty::CChartProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(platform::withControlId(new QLineEdit(this), IDC_NAME))
    , TypeButtons{}
    , DataSources(platform::withControlId(new QComboBox(this), IDC_DATA_SOURCE))
    , Grids(platform::withControlId(new QComboBox(this), IDC_GRID))
    , SqlEdit(platform::withControlId(new QPlainTextEdit(this), IDC_SQL))
    , XFields(platform::withControlId(new QComboBox(this), IDC_X_FIELD))
    , ValueFields(platform::withControlId(new CColorListBox(this), IDC_VALUE_FIELDS))
    , TitleEdit(platform::withControlId(new QLineEdit(this), IDC_TITLE))
    , XCaptionEdit(platform::withControlId(new QLineEdit(this), IDC_X_CAPTION))
    , YCaptionEdit(platform::withControlId(new QLineEdit(this), IDC_Y_CAPTION))
    , Legends(platform::withControlId(new QComboBox(this), IDC_LEGEND))
    , Angles(platform::withControlId(new QComboBox(this), IDC_ANGLE))
    , Coordinates(platform::withControlId(new QComboBox(this), IDC_COORDINATE))
    , RecordsPerPageEdit(platform::withControlId(new QLineEdit(QStringLiteral("10"), this), IDC_RECORDS_PER_PAGE))
    , ValueDirections(platform::withControlId(new QComboBox(this), IDC_VALUE_DIRECTION))
{
    setWindowTitle(QStringLiteral("Chart属性设置"));
    auto *types = new QGroupBox(QStringLiteral("图表类型"), this);
    auto *typeRow = new QHBoxLayout(types);
    auto *typeGroup = new QButtonGroup(this);
    // The seven buttons share one QButtonGroup, which lets only one of them be checked at a time.
    // Each tooltip shows the chart type its index stands for.
    for (int i = 0; i < 7; ++i) {
        // Push-like radio buttons that show their picture only.
        auto *button = platform::withControlId(new QPushButton(types), IDC_TYPE_FIRST + i);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setIcon(ChartTypeIcon(i));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QString::number(kTypeOfButton[i]));
        typeGroup->addButton(button);
        typeRow->addWidget(button);
        TypeButtons[i] = button;
    }
    typeRow->addStretch();

    DataSources->addItems({QStringLiteral("表格控件"), QStringLiteral("独立数据")});
    Legends->addItems({QStringLiteral("水平图例"), QStringLiteral("垂直图例")});
    Angles->addItems({QStringLiteral("0"), QStringLiteral("45"), QStringLiteral("90"), QStringLiteral("135"),
                      QStringLiteral("180")});
    Coordinates->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    ValueDirections->addItems({QStringLiteral("纵向取值"), QStringLiteral("横向取值")});
    for (QComboBox *combo : {DataSources, Legends, Angles, Coordinates, ValueDirections})
        combo->setCurrentIndex(-1);
    // Only whole numbers can be typed; the field starts at 10.
    RecordsPerPageEdit->setValidator(new QIntValidator(this));
    SqlEdit->setTabChangesFocus(true);
    SqlEdit->setFixedHeight(52);
    // The filter reports the SQL edit losing focus; see eventFilter.
    SqlEdit->installEventFilter(this);
    ValueFields->setMinimumHeight(110);

    auto *fields = new QGridLayout;
    int row = 0;
    const auto add = [&](int column, const QString &label, QWidget *field, int span = 1,
                         Qt::Alignment align = Qt::Alignment()) {
        fields->addWidget(new QLabel(label, this), row, column, align);
        fields->addWidget(field, row, column + 1, 1, span, align);
    };
    add(0, QStringLiteral("控件名称"), NameEdit);
    add(2, QStringLiteral("图表标题"), TitleEdit);
    ++row;
    add(0, QStringLiteral("数据来源"), DataSources);
    add(2, QStringLiteral("表格窗口"), Grids);
    ++row;
    add(0, QStringLiteral("SQL命令"), SqlEdit, 3, Qt::AlignTop);
    ++row;
    add(0, QStringLiteral("X轴标志字段"), XFields);
    add(2, QStringLiteral("X轴标签"), XCaptionEdit);
    ++row;
    add(0, QStringLiteral("Y轴取值字段"), ValueFields, 1, Qt::AlignTop);
    add(2, QStringLiteral("Y轴标签"), YCaptionEdit, 1, Qt::AlignTop);
    ++row;
    add(0, QStringLiteral("显示方式"), Legends);
    add(2, QStringLiteral("X轴字符角度"), Angles);
    ++row;
    add(0, QStringLiteral("座标系"), Coordinates);
    add(2, QStringLiteral("每页记录数:"), RecordsPerPageEdit);
    ++row;
    add(0, QStringLiteral("取值方式:"), ValueDirections);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addLayout(fields);
    AddOkCancel(layout);
    resize(560, 520);

    // Choosing another grid reloads the field lists for it.
    connect(Grids, &QComboBox::currentIndexChanged, this, [this] { LoadFieldList(); });
}

bool CChartProperty::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the SQL edit reloads the fields only when the source is independent data, and the
    // event is still passed on to the base filter.
    if (watched == SqlEdit && event->type() == QEvent::FocusOut)
        OnSqlKillFocus();
    return CDesignerDialog::eventFilter(watched, event);
}

void CChartProperty::OnInitDialog()
{
    // Grids' signals stay blocked for the whole refill and preselection, so LoadFieldList runs
    // once, at the end, and not on every index change.
    const QSignalBlocker blockGrids(Grids);
    // The coordinate system and source start on their first entry; with a chart, its own values
    // replace them below.
    Coordinates->setCurrentIndex(0);
    DataSources->setCurrentIndex(0);
    Grids->clear();
    if (Canvas) {
        for (const KeyValueItem &item : Canvas->Controls)
            if (item.Value && GetControlTypeCode(item.Value.data()) == CONTROL_GRID)
                Grids->addItem(item.Name);
    }
    if (!Chart)
        return;
    SelectPreset(ValueDirections, Chart->ChartGetData);
    // A chart type that no button stands for leaves every button unchecked.
    for (int i = 0; i < 7; ++i)
        TypeButtons[i]->setChecked(kTypeOfButton[i] == Chart->ChartType);
    NameEdit->setText(Chart->Name);
    SelectPreset(DataSources, Chart->DataGetType);
    SelectStoredText(Grids, Chart->MastGrid);
    TitleEdit->setText(Chart->ChartCaption);
    SelectPreset(Legends, Chart->ShowType);
    SelectStoredText(Angles, QString::number(Chart->XAngle));
    // A system the list does not offer (a new chart has 0) leaves the first entry.
    SelectComboItemByText(QString::number(Chart->Coordinate), Coordinates);
    XCaptionEdit->setText(Chart->XCaption);
    YCaptionEdit->setText(Chart->YCaption);
    SqlEdit->setPlainText(Chart->DataSQL);
    // Both lists are emptied here and then refilled by the LoadFieldList call at the end.
    XFields->clear();
    ValueFields->clear();
    RecordsPerPageEdit->setText(QString::number(Chart->PageRecordCnt));
    LoadFieldList();
}

void CChartProperty::OnSqlKillFocus()
{
    if (PresetCode(DataSources) == 1)
        LoadFieldList();
}

void CChartProperty::LoadFieldList()
{
    if (!Chart)
        return;
    // The typed SQL is used when the source is 1 and the text is not empty. A source of 0 with a
    // grid selected uses that grid's designed query, with unresolved parameters cleared for the
    // current database kind. Otherwise no columns are asked for, and both lists end up empty.
    const QString sql = SqlEdit->toPlainText();
    const int source = PresetCode(DataSources);
    QString statement;
    if (!sql.isEmpty() && source == 1) {
        statement = sql;
    } else if (source == 0 && Grids->currentIndex() >= 0) {
        const QString grid = Grids->currentText();
        // The first control with the grid's name and a value decides. If it is not a PanelGrid, or
        // its query is empty, no statement results.
        for (const KeyValueItem &item : Canvas ? Canvas->Controls : KeyValueArray()) {
            if (item.Name != grid || !item.Value)
                continue;
            if (const auto *panelGrid = dynamic_cast<const PanelGrid *>(item.Value.data())) {
                const QString designed = panelGrid->QuerySource().SQLText;
                if (!designed.isEmpty())
                    statement = ClearUnresolvedParams(designed, DatabaseKind());
            }
            break;
        }
    }
    QList<DesignColumn> columns;
    if (!statement.isEmpty())
        QueryDesignColumns(statement, &columns);

    XFields->clear();
    ValueFields->clear();
    QStringList names;
    for (const DesignColumn &column : columns) {
        names.append(column.Name);
        if (IsValueColumn(column.Type))
            ValueFields->AddString(column.Name);
    }
    // The X field list is sorted.
    names.sort(Qt::CaseInsensitive);
    XFields->addItems(names);
    // The stored X field is reselected by its whole text.
    SelectStoredText(XFields, Chart->SignField);

    // DataGetField holds "name-colour" entries joined by ';', each split at its first '-'. For
    // example "amount-255;qty" checks amount with item data 255 and qty with 0. A colour that does
    // not parse also gives 0, and names the list does not hold are ignored.
    for (const QString &entry : Chart->DataGetField.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype dash = entry.indexOf(u'-');
        const QString name = dash < 0 ? entry : entry.left(dash);
        const quint32 colour = dash < 0 ? 0 : entry.mid(dash + 1).trimmed().toUInt();
        for (int i = 0; i < ValueFields->GetCount(); ++i) {
            if (ValueFields->GetText(i) != name)
                continue;
            ValueFields->SetCheck(i, true);
            ValueFields->SetItemData(i, colour);
        }
    }
}

void CChartProperty::OnOK()
{
    if (!Chart) {
        accept();
        return;
    }
    // Every field is read and checked before anything is written: a refused "确定"
    // leaves the chart as it was.
    ChartDesign chart = *Chart;
    // With no button checked, the copy keeps the chart's earlier type for the check below.
    for (int i = 0; i < 7; ++i) {
        if (TypeButtons[i]->isChecked()) {
            chart.ChartType = kTypeOfButton[i];
            break;
        }
    }
    chart.ChartGetData = PresetCode(ValueDirections);
    chart.Name = NameEdit->text();
    chart.DataGetType = PresetCode(DataSources);
    // A grid, field or angle that is no longer listed stays stored until another is chosen.
    chart.SignField = StoredComboText(XFields);
    QStringList values;
    for (int i = 0; i < ValueFields->GetCount(); ++i)
        if (ValueFields->GetCheck(i) && !ValueFields->GetText(i).isEmpty())
            values.append(ValueFields->GetText(i) + u'-' + QString::number(ValueFields->GetItemData(i)));
    chart.DataGetField = values.join(u';');
    chart.ShowType = PresetCode(Legends);
    // Only the type (1 to 9), source, X field, value fields and legend are checked; the angle,
    // system, captions and page size are taken after the checks pass.
    if (!PassChecks(this,
                    {
                        {chart.ChartType < 1 || chart.ChartType > 9, QStringLiteral("图表类型没有选择")},
                        {chart.DataGetType != 0 && chart.DataGetType != 1, QStringLiteral("数据来源没有选择")},
                        {chart.SignField.isEmpty(), QStringLiteral("标志字段没有选择")},
                        {chart.DataGetField.isEmpty(), QStringLiteral("取值字段没有选择")},
                        {chart.ShowType != 0 && chart.ShowType != 1, QStringLiteral("显示方式没有选择")},
                    },
                    QStringLiteral("警告")))
        return;
    chart.XAngle = StoredComboText(Angles).toInt();
    // Unlike the other combos, the system is read from the shown text; a blank text would give 0.
    chart.Coordinate = Coordinates->currentText().toInt();
    chart.XCaption = XCaptionEdit->text();
    chart.YCaption = YCaptionEdit->text();
    chart.ChartCaption = TitleEdit->text();
    // Empty text converts to 0 records a page.
    chart.PageRecordCnt = RecordsPerPageEdit->text().toInt();
    // Only the field of the chosen source is written; the other one keeps the value the design
    // already had.
    if (chart.DataGetType == 0) {
        chart.MastGrid = StoredComboText(Grids);
    } else {
        chart.DataSQL = SqlEdit->toPlainText();
    }
    *Chart = chart;
    accept();
}
