/*
 * Edits one report cell of a band through the "单元格设置" dialog: its kind, data source and field,
 * references, format code, barcode symbology, rectangle, look, display rule and query. The opener
 * sets Cell, Band and Page before OnInitDialog, which fills the controls from the cell and replays
 * the kind and barcode handlers. Those handlers reset the value fields, sources and format list.
 * The kind, format and barcode boxes override one another, and kindKept_ and formatKept_ let a
 * stored value that no list shows survive OnOK. Values are written only when every number and edge
 * is accepted. The colour, font and picture buttons instead change the cell at once and set
 * changed_.
 */
#include "reports/designer/cell_property_dlg.h"

#include "reports/designer/cell_look.h"
#include "reports/designer/designer_fields.h"
#include "reports/designer/report_band_layout.h"
#include "reports/designer/source_columns.h"
#include "reports/model/report_page.h"
#include "reports/output/barcode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using K = QList<qint32>;
namespace Kind = ReportCellKind;

// Column types whose values are dates and times, and byte arrays.
bool isDateType(int type)
{
    return type == 7 || type == 133 || type == 134 || type == 135;
}
bool isByteType(int type)
{
    return type == 128 || type == 204 || type == 205;
}
// The four summing kinds. They open with the Money format list, and ApplyFieldType falls back to
// that list for them when the field is neither a date nor bytes.
bool isTotalKind(qint32 kind)
{
    return kind == Kind::GrandTotal || kind == Kind::GrandAverage || kind == Kind::PageTotal
           || kind == Kind::PageAverage;
}

// Which value fields a kind uses (on) and its format list.
struct KindFields {
    // The flags follow EnableValueFields' parameters in the same order, which is how
    // OnSelChangeKind hands them over.
    bool field, refRow, refColumn, rule, query, source;
    CCellPropertyDlg::FormatList format;
};

// A kind with no case here gives nullopt, and OnSelChangeKind then refills only the sources,
// leaving the value fields and format list as they were.
std::optional<KindFields> kindFields(qint32 kind)
{
    using F = CCellPropertyDlg::FormatList;
    switch (kind) {
    case Kind::Text: return KindFields{false, false, false, false, false, false, F::None};
    case Kind::Field: return KindFields{true, false, false, true, false, true, F::Date};
    case Kind::FieldName:
    case Kind::FieldByIndex: return KindFields{false, false, true, true, false, true, F::Date};
    case Kind::RowColumn: return KindFields{true, true, true, true, false, true, F::Date};
    case Kind::Line:
    case Kind::Image: return KindFields{false, false, false, false, false, false, F::None};
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time: return KindFields{false, false, false, true, false, false, F::Date};
    case Kind::PageNumber:
    case Kind::PageCount: return KindFields{false, false, false, true, false, false, F::None};
    case Kind::GrandTotal:
    case Kind::GrandAverage:
    case Kind::PageTotal:
    case Kind::PageAverage: return KindFields{true, false, false, true, false, true, F::Money};
    case Kind::Query: return KindFields{false, false, false, true, true, false, F::Date};
    case Kind::RecordNumber: return KindFields{false, false, false, true, true, true, F::Date};
    default: return std::nullopt;
    }
}

// The format list a cell of the kind opens with.
CCellPropertyDlg::FormatList openingFormatList(qint32 kind)
{
    using F = CCellPropertyDlg::FormatList;
    // Unlike kindFields, FieldName opens with no list. This list lasts only when the selected kind
    // has no kindFields entry, since OnSelChangeKind otherwise replaces it.
    if (isTotalKind(kind))
        return F::Money;
    switch (kind) {
    case Kind::Field:
    case Kind::FieldByIndex:
    case Kind::RowColumn:
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time:
    case Kind::Query:
    case Kind::RecordNumber: return F::Date;
    default: return F::None;
    }
}

QLineEdit *numberEdit()
{
    auto *edit = new QLineEdit;
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

QList<qint32> CCellPropertyDlg::OfferedKinds(qint32 bandKind)
{
    // A band role outside these cases offers no kinds, so the kind box stays empty and the cell's
    // kind is kept. Barcode is never offered here; it is chosen through BarcodeBox.
    switch (BandRole(bandKind)) {
    case ReportBandKind::PageHeader:
        return K{Kind::Text, Kind::Field, Kind::Line, Kind::Date, Kind::DateTime, Kind::Time, Kind::PageNumber,
                 Kind::PageCount, Kind::Image, Kind::Query, Kind::PageTotal, Kind::PageAverage};
    case ReportBandKind::ReportHeader:
        return K{Kind::Text, Kind::Field, Kind::FieldName, Kind::FieldByIndex, Kind::RowColumn, Kind::Line,
                 Kind::Date, Kind::DateTime, Kind::Time, Kind::GrandTotal, Kind::GrandAverage, Kind::Image,
                 Kind::Query, Kind::RecordNumber};
    case ReportBandKind::Detail:
        return K{Kind::Text, Kind::Field, Kind::FieldName, Kind::FieldByIndex, Kind::RowColumn, Kind::Line,
                 Kind::Date, Kind::DateTime, Kind::Time, Kind::Image, Kind::Query, Kind::RecordNumber};
    case ReportBandKind::GroupHeader:
    case ReportBandKind::GroupFooter:
    case ReportBandKind::ReportFooter:
        return K{Kind::Text, Kind::Line, Kind::Date, Kind::DateTime, Kind::Time, Kind::GrandTotal,
                 Kind::GrandAverage, Kind::Image, Kind::Query};
    case ReportBandKind::PageFooter:
        return K{Kind::Text, Kind::Line, Kind::Date, Kind::DateTime, Kind::Time, Kind::PageNumber, Kind::PageCount,
                 Kind::Image, Kind::Query, Kind::PageTotal, Kind::PageAverage};
    default:
        return {};
    }
}

CCellPropertyDlg::CCellPropertyDlg(QWidget *parent)
    : CDesignerDialog(parent)
{
    setWindowTitle(QStringLiteral("单元格设置"));
    auto *main = new QVBoxLayout(this);

    auto *values = new QGridLayout;
    NameEdit = new QLineEdit;
    KindBox = new QComboBox;
    SourceBox = new QComboBox;
    FieldBox = new QComboBox;
    RefRowEdit = numberEdit();
    RefColumnEdit = numberEdit();
    FormatLabel = new QLabel(QStringLiteral("如字段类型为日期,则格式为:"));
    // Its entries stand for format codes: a typed text would be none of them.
    FormatBox = new QComboBox;
    DecimalsEdit = numberEdit();
    BarcodeBox = new QComboBox;
    // The blank entry at index 0 carries -1 and means no barcode. OnOK treats any data of 0 or
    // more as a symbology, and OnPicture resets to this entry.
    BarcodeBox->addItem(QString(), -1);
    BarcodeBox->addItem(QStringLiteral("EAN-13"), ReportBarcodeKind::Ean13);
    BarcodeBox->addItem(QStringLiteral("Code 128"), ReportBarcodeKind::Code128);
    // Each label sits in an even grid column with its field to its right, so columns 1 and 3, the
    // field columns, take the stretch.
    const auto add = [values](int row, int column, const QString &label, QWidget *field) {
        values->addWidget(new QLabel(label), row, column * 2);
        values->addWidget(field, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("单元格名称"), NameEdit);
    add(0, 1, QStringLiteral("单元格类型"), KindBox);
    add(1, 0, QStringLiteral("数据源控件"), SourceBox);
    add(1, 1, QStringLiteral("字段"), FieldBox);
    add(2, 0, QStringLiteral("引用行"), RefRowEdit);
    add(2, 1, QStringLiteral("引用列"), RefColumnEdit);
    values->addWidget(FormatLabel, 3, 0, 1, 2);
    values->addWidget(FormatBox, 3, 2, 1, 2);
    add(4, 0, QStringLiteral("精度"), DecimalsEdit);
    add(4, 1, QStringLiteral("条码类型"), BarcodeBox);
    BarcodeSizeLabel = new QLabel;
    BarcodeSizeLabel->setStyleSheet(QStringLiteral("color: red"));
    values->addWidget(BarcodeSizeLabel, 5, 0, 1, 4);
    values->setColumnStretch(1, 1);
    values->setColumnStretch(3, 1);
    main->addLayout(values);

    auto *look = new QHBoxLayout;
    auto *buttons = new QHBoxLayout;
    Look.Build(look, buttons);
    auto *rectangle = new QGroupBox(QStringLiteral("位置矩形"));
    auto *rectGrid = new QGridLayout(rectangle);
    LeftEdit = numberEdit();
    RightEdit = numberEdit();
    TopEdit = numberEdit();
    BottomEdit = numberEdit();
    const QList<std::pair<QString, QLineEdit *>> sides{{QStringLiteral("左"), LeftEdit},
                                                       {QStringLiteral("右"), RightEdit},
                                                       {QStringLiteral("上"), TopEdit},
                                                       {QStringLiteral("下"), BottomEdit}};
    for (int i = 0; i < sides.size(); ++i) {
        rectGrid->addWidget(new QLabel(sides[i].first), i, 0);
        rectGrid->addWidget(sides[i].second, i, 1);
    }
    look->addWidget(rectangle);
    main->addLayout(look);

    auto *texts = new QGridLayout;
    DisplayRuleEdit = new QPlainTextEdit;
    QueryEdit = new QPlainTextEdit;
    for (QPlainTextEdit *edit : {DisplayRuleEdit, QueryEdit})
        edit->setFixedHeight(60);
    texts->addWidget(new QLabel(QStringLiteral("显示规则(JavaScript)")), 0, 0);
    texts->addWidget(DisplayRuleEdit, 1, 0);
    texts->addWidget(new QLabel(QStringLiteral("查询语句(SQL)")), 0, 1);
    texts->addWidget(QueryEdit, 1, 1);
    main->addLayout(texts);

    main->addLayout(buttons);
    AddOkCancel(main);

    // activated fires only on the user's choice, not on setCurrentIndex, which is why OnInitDialog
    // calls these handlers itself.
    connect(KindBox, &QComboBox::activated, this, [this] { OnSelChangeKind(); });
    connect(SourceBox, &QComboBox::activated, this, [this] { OnSelChangeSource(); });
    connect(FieldBox, &QComboBox::activated, this, [this] { OnSelChangeField(); });
    connect(BarcodeBox, &QComboBox::activated, this, [this] { OnSelChangeBarcode(); });
    // The width warning follows the two horizontal edges and the name, because a Code 128 symbol's
    // width comes from the cell's text.
    for (QLineEdit *edit : {LeftEdit, RightEdit, NameEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowBarcodeSize(); });
    connect(Look.BackColorButton, &QPushButton::clicked, this, [this] { OnBackColor(); });
    connect(Look.BorderColorButton, &QPushButton::clicked, this, [this] { OnBorderColor(); });
    connect(Look.FontButton, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(Look.PictureButton, &QPushButton::clicked, this, [this] { OnPicture(); });
}

void CCellPropertyDlg::SetFormatList(FormatList list)
{
    // Rebuilding any list drops a kept format, so a format no list holds survives only if
    // OnInitDialog sets formatKept_ again after the last rebuild.
    formatKept_ = false;
    FormatBox->clear();
    FormatBox->setEnabled(list != FormatList::None);
    const auto fill = [this](const QString &label, const QStringList &entries) {
        FormatLabel->setText(label);
        for (int code = 0; code < entries.size(); ++code)
            FormatBox->addItem(entries[code], code);
    };
    switch (list) {
    case FormatList::None: FormatLabel->clear(); break;
    case FormatList::Date:
        fill(QStringLiteral("请选择日期时间格式:"),
             {QStringLiteral("日期"), QStringLiteral("日期时间"), QStringLiteral("时间")});
        break;
    case FormatList::Money:
        fill(QStringLiteral("如需数据计算,可选择:"), {QString(), QStringLiteral("货币大写"), QStringLiteral("中文大写")});
        break;
    case FormatList::Picture:
        fill(QStringLiteral("请选择图像显示方式:"), {QString(), QStringLiteral("显示名称"), QStringLiteral("显示图像")});
        break;
    }
    // Nothing is selected after a rebuild, so OnOK writes no format from this box until one is
    // picked.
    FormatBox->setCurrentIndex(-1);
}

void CCellPropertyDlg::AddBandSources(const CReportBand &band)
{
    // A text with a ";" after its first character is a list of names; any
    // other text is one name.
    for (const QString &text : {band.BandSource, band.DetailSwitch}) {
        // The search starts at index 1, so ";a" is a single name. Names are not de-duplicated
        // across texts or bands.
        if (text.indexOf(QLatin1Char(';'), 1) < 0) {
            if (!text.isEmpty())
                SourceBox->addItem(text);
            continue;
        }
        for (const QString &name : SplitSourceNames(text))
            if (!name.isEmpty())
                SourceBox->addItem(name);
    }
}

void CCellPropertyDlg::SelectSource()
{
    // The cell's source by its whole text; one that is not offered (an empty one
    // among them) stays the cell's until another is chosen.
    SelectStoredText(SourceBox, Cell ? Cell->CellSource : QString());
}

void CCellPropertyDlg::FillFieldBox(const QString &source)
{
    // Cleared even when the source lists no columns, so the box is then empty.
    FieldBox->clear();
    const QList<DesignColumn> columns = SourceColumns(SourceNodeId, source);
    if (!columns.isEmpty())
        FieldBox->addItem(QString(), -1);
    for (const DesignColumn &column : columns)
        FieldBox->addItem(column.Name, column.Type);
    FieldBox->setCurrentIndex(-1);
}

void CCellPropertyDlg::EnableValueFields(bool field, bool refRow, bool refColumn, bool rule, bool query, bool source)
{
    FieldBox->setEnabled(field);
    RefRowEdit->setEnabled(refRow);
    RefColumnEdit->setEnabled(refColumn);
    DisplayRuleEdit->setEnabled(rule);
    QueryEdit->setEnabled(query);
    SourceBox->setEnabled(source);
}

qint32 CCellPropertyDlg::SelectedKind() const
{
    // -1 when nothing is chosen, which kindFields answers with nullopt unless -1 is one of its
    // cases.
    return KindBox->currentIndex() >= 0 ? KindBox->currentData().toInt() : -1;
}

void CCellPropertyDlg::OnSelChangeKind()
{
    if (!Band)
        return;
    // A kind of the list is no barcode.
    BarcodeBox->setCurrentIndex(0);
    // The sources are rebuilt from the cell's own band for every kind and left unselected. Only
    // the total kinds reselect the cell's source below; OnInitDialog reselects it for the other
    // kinds.
    SourceBox->clear();
    AddBandSources(*Band);
    SourceBox->setCurrentIndex(-1);

    const qint32 kind = SelectedKind();
    const std::optional<KindFields> fields = kindFields(kind);
    if (!fields)
        return;
    // Each kind change resets the references to -1 and empties the rule and query. OnInitDialog
    // therefore loads the cell's values only after calling this handler.
    FieldBox->setCurrentIndex(-1);
    RefRowEdit->setText(QStringLiteral("-1"));
    RefColumnEdit->setText(QStringLiteral("-1"));
    DisplayRuleEdit->clear();
    QueryEdit->clear();
    EnableValueFields(fields->field, fields->refRow, fields->refColumn, fields->rule, fields->query, fields->source);

    if (kind == Kind::GrandTotal || kind == Kind::GrandAverage) {
        // A footer's totals also reach the sources of the bands it closes.
        const qint32 closes = Band->BandKind == ReportBandKind::GroupFooter    ? ReportBandKind::Detail
                              : Band->BandKind == ReportBandKind::ReportFooter ? ReportBandKind::ReportHeader
                                                                               : -1;
        for (qsizetype b = 0; Page && closes >= 0 && b < Page->BandCount(); ++b)
            if (const CReportBand *band = Page->Band(b); band && band->BandKind == closes)
                AddBandSources(*band);
        SelectSource();
    } else if (kind == Kind::PageTotal || kind == Kind::PageAverage) {
        // Page totals add up the rows of the report's row band.
        SourceBox->clear();
        const qint32 rows = Page && Page->ReportType == ReportTypeCode::PerMasterRecord ? ReportBandKind::ReportHeader
                                                                                         : ReportBandKind::Detail;
        for (qsizetype b = 0; Page && b < Page->BandCount(); ++b)
            if (const CReportBand *band = Page->Band(b); band && band->BandKind == rows)
                AddBandSources(*band);
        SelectSource();
    }
    // Set last, so a total kind gets the Money list here even before a field is chosen.
    SetFormatList(fields->format);
}

// A symbol cannot shrink below its smallest readable module: a cell narrower
// than that is told here, and the printed symbol stands out of it.
void CCellPropertyDlg::ShowBarcodeSize()
{
    // The blank entry gives -1, which clears the note.
    const qint32 symbology = BarcodeBox->currentData().toInt();
    QString note;
    if (symbology >= 0) {
        CBarcode symbol(symbology);
        // Every EAN-13 is as wide; a Code 128 is known by the cell's own text.
        const bool known = symbol.Encode(symbology == ReportBarcodeKind::Ean13 ? QStringLiteral("0000000000000")
                                                                                : NameEdit->text());
        // The edges are in hundredths of a millimetre: left 1000 and right 3500 give 25.0 mm. Text
        // that is not a number reads as 0.
        const double cell = (RightEdit->text().toDouble() - LeftEdit->text().toDouble()) / 100;
        if (known && cell < symbol.MinimumWidthMm())
            note = QStringLiteral("单元格宽%1毫米,条码至少需要%2毫米,打印时将超出单元格")
                       .arg(cell, 0, 'f', 1)
                       .arg(symbol.MinimumWidthMm(), 0, 'f', 1);
    }
    BarcodeSizeLabel->setText(note);
}

void CCellPropertyDlg::OnSelChangeBarcode()
{
    ShowBarcodeSize();
    // Choosing the blank entry only updates the note and leaves the kind controls alone.
    if (!Band || BarcodeBox->currentData().toInt() < 0)
        return;
    // The symbol's text comes from a field or from the cell's name.
    kindKept_ = false;
    KindBox->setPlaceholderText(QString());
    KindBox->setCurrentIndex(-1);
    SourceBox->clear();
    AddBandSources(*Band);
    SelectSource();
    // Only the field, display rule and source are enabled, and no format list applies, because
    // Format will hold the symbology.
    EnableValueFields(true, false, false, true, false, true);
    SetFormatList(FormatList::None);
}

void CCellPropertyDlg::OnSelChangeSource()
{
    // An empty or unselected source leaves the field list as it was.
    if (SourceBox->currentIndex() >= 0 && !SourceBox->currentText().isEmpty())
        FillFieldBox(SourceBox->currentText());
}

void CCellPropertyDlg::OnSelChangeField()
{
    ApplyFieldType();
}

void CCellPropertyDlg::ApplyFieldType()
{
    const int type = FieldBox->currentIndex() >= 0 ? FieldBox->currentData().toInt() : -1;
    // A date-type field shows the Date list. A byte-array field shows the Picture list, 显示名称 or
    // 显示图像. Any other field shows Money for a total kind and no list otherwise.
    if (isDateType(type))
        SetFormatList(FormatList::Date);
    else if (isByteType(type))
        SetFormatList(FormatList::Picture);
    else
        SetFormatList(isTotalKind(SelectedKind()) ? FormatList::Money : FormatList::None);
}

void CCellPropertyDlg::OnInitDialog()
{
    // Both Cell and Band are needed: without either, the controls stay empty.
    if (!Cell || !Band)
        return;
    SetFormatList(openingFormatList(Cell->CellKind));

    KindBox->clear();
    for (const qint32 kind : OfferedKinds(Band->BandKind))
        KindBox->addItem(ReportCellKindLabel(kind), kind);
    KindBox->setCurrentIndex(-1);
    // A kind the band does not offer shows by its name and stays the cell's.
    kindKept_ = !SelectComboItemByText(ReportCellKindLabel(Cell->CellKind), KindBox)
                && Cell->CellKind != Kind::Barcode;
    KindBox->setPlaceholderText(kindKept_ ? ReportCellKindLabel(Cell->CellKind) : QString());
    // Also for a kind the band does not offer: the band's sources are offered
    // all the same.
    OnSelChangeKind();
    if (Cell->CellKind == Kind::Barcode) {
        // A symbology the box does not know shows as EAN-13, the first one.
        const int symbology = BarcodeBox->findData(Cell->Format);
        // findData gives 0 for the blank entry and -1 for an unknown symbology; both fall to index
        // 1. A barcode cell's Format holds its symbology.
        BarcodeBox->setCurrentIndex(symbology > 0 ? symbology : 1);
        OnSelChangeBarcode();
    }

    NameEdit->setText(Cell->CellText);
    // With no stored source the field box gets no columns, and the stored field name is then
    // matched against an empty box.
    if (!Cell->CellSource.isEmpty())
        FillFieldBox(Cell->CellSource);
    SelectSource();
    SelectStoredText(FieldBox, Cell->FieldName);
    // For a Field cell, the list is chosen from the stored field's column type before the stored
    // format is looked up in it.
    if (Cell->CellKind == Kind::Field)
        ApplyFieldType();

    RefRowEdit->setText(QString::number(Cell->RefRow));
    RefColumnEdit->setText(QString::number(Cell->RefColumn));
    DisplayRuleEdit->setPlainText(Cell->DisplayRule);
    QueryEdit->setPlainText(Cell->Query);
    LeftEdit->setText(QString::number(Cell->Rect.left));
    RightEdit->setText(QString::number(Cell->Rect.right));
    // The depths are negated through qint64 so that even the lowest qint32 edge turns positive
    // without overflow.
    TopEdit->setText(QString::number(-qint64(Cell->Rect.top)));
    BottomEdit->setText(QString::number(-qint64(Cell->Rect.bottom)));

    CellLookControls::TickAlignment(Look.HAlignButtons, Cell->HAlign);
    CellLookControls::TickAlignment(Look.VAlignButtons, Cell->VAlign);
    const qint32 borders[] = {Cell->LeftBorder, Cell->RightBorder, Cell->TopBorder, Cell->BottomBorder};
    for (int i = 0; i < 4; ++i)
        Look.BorderBoxes[i]->setChecked(borders[i] != 0);

    // Skipped for a barcode, whose Format is its symbology rather than a format code.
    if (Cell->CellKind != Kind::Barcode) {
        FormatBox->setCurrentIndex(FormatBox->findData(Cell->Format));
        // A format the list shown does not hold (the field's columns could not
        // be listed, say) stays the cell's.
        formatKept_ = FormatBox->currentIndex() < 0;
    }
    DecimalsEdit->setText(QString::number(Cell->Decimals));
}

void CCellPropertyDlg::OnOK()
{
    // With no cell there is nothing to write, and the dialog simply closes.
    if (!Cell) {
        accept();
        return;
    }
    // Every number is read before anything is written: a refused field
    // leaves the cell as it was.
    struct NumberField {
        QLineEdit *edit;
        int value = 0;
    };
    NumberField numbers[] = {{RefRowEdit}, {RefColumnEdit}, {LeftEdit}, {RightEdit},
                             {TopEdit},    {BottomEdit},    {DecimalsEdit}};
    // Stops at the first edit that is not an integer, in the array's order, so the user is told
    // about one field at a time.
    for (NumberField &number : numbers) {
        if (!ReadIntegerEdit(number.edit, &number.value)) {
            RefuseNonInteger(this, number.edit);
            return;
        }
    }
    // The bindings follow the array's order, so the array's order must not change.
    const auto [refRow, refColumn, left, right, top, bottom, decimals] = numbers;
    // The model keeps y upward: what is typed as a depth is stored negated. An
    // edge the stored design could not hold is refused, naming its field.
    const std::pair<QString, qint64> edges[] = {{QStringLiteral("左"), left.value},
                                                {QStringLiteral("右"), right.value},
                                                {QStringLiteral("上"), -qint64(top.value)},
                                                {QStringLiteral("下"), -qint64(bottom.value)}};
    // Each edge is checked as a qint64, after the negation, so a negated depth the cell cannot
    // hold is refused rather than wrapped.
    for (const auto &[field, edge] : edges) {
        if (!AcceptCellEdge(this, field, edge))
            return;
    }

    Cell->CellText = NameEdit->text();
    const qint32 symbology = BarcodeBox->currentData().toInt();
    // Precedence: a chosen symbology makes a barcode, else the chosen kind. A kept kind stays when
    // none is chosen; otherwise the cell falls back to Text.
    if (symbology >= 0)
        Cell->CellKind = Kind::Barcode;
    else if (KindBox->currentIndex() >= 0)
        Cell->CellKind = KindBox->currentData().toInt();
    else if (!kindKept_)
        Cell->CellKind = Kind::Text;
    // An unselected source or field leaves the cell's stored one in place.
    if (SourceBox->currentIndex() >= 0)
        Cell->CellSource = SourceBox->currentText();
    if (FieldBox->currentIndex() >= 0)
        Cell->FieldName = FieldBox->currentText();
    Cell->RefRow = refRow.value;
    Cell->RefColumn = refColumn.value;
    Cell->DisplayRule = DisplayRuleEdit->toPlainText();
    Cell->Query = QueryEdit->toPlainText();

    // Top and bottom are stored negated, the reverse of their display: a top typed as 200 is
    // stored as -200.
    Cell->Rect = {left.value, qint32(-qint64(top.value)), right.value, qint32(-qint64(bottom.value))};

    // A group left with nothing ticked keeps the cell's stored alignment.
    if (const qint32 h = CellLookControls::TickedAlignment(Look.HAlignButtons); h >= 0)
        Cell->HAlign = h;
    if (const qint32 v = CellLookControls::TickedAlignment(Look.VAlignButtons); v >= 0)
        Cell->VAlign = v;
    qint32 *const borders[] = {&Cell->LeftBorder, &Cell->RightBorder, &Cell->TopBorder, &Cell->BottomBorder};
    for (int i = 0; i < 4; ++i)
        *borders[i] = Look.BorderBoxes[i]->isChecked() ? 1 : 0;

    // The same precedence as the kind: symbology, then the chosen format, then a kept format,
    // otherwise 0.
    if (symbology >= 0)
        Cell->Format = symbology;
    else if (FormatBox->currentIndex() >= 0)
        Cell->Format = FormatBox->currentData().toInt();
    else if (!formatKept_)
        Cell->Format = 0;
    Cell->Decimals = decimals.value;
    accept();
}

void CCellPropertyDlg::OnBackColor()
{
    quint32 colour = 0;
    // The colour is written to the cell as soon as it is chosen, without waiting for OnOK. The
    // cast keeps the 0x00BBGGRR bits between the signed field and the dialog's unsigned value.
    if (Cell && ChooseCellColour(this, quint32(Cell->BackColor), &colour)) {
        Cell->BackColor = qint32(colour);
        changed_ = true;
    }
}

void CCellPropertyDlg::OnBorderColor()
{
    quint32 colour = 0;
    if (Cell && ChooseCellColour(this, quint32(Cell->BorderColor), &colour)) {
        Cell->BorderColor = qint32(colour);
        changed_ = true;
    }
}

void CCellPropertyDlg::OnFont()
{
    // The font goes straight into the cell, starting from a default font rather than the cell's
    // own.
    if (Cell && ChooseCellFont(this, &Cell->Font))
        changed_ = true;
}

void CCellPropertyDlg::OnPicture()
{
    QString picture;
    if (!Cell || !ChooseCellPicture(this, &picture))
        return;
    // The picture is kept as Base64 in the cell's ValueText, and the cell becomes an image at
    // once.
    Cell->ValueText = picture;
    Cell->CellKind = Kind::Image;
    changed_ = true;
    // The kind box is moved to Image with its signals blocked. The barcode box goes back to its
    // blank entry so that OnOK's symbology branch does not turn the cell back into a barcode.
    const QSignalBlocker quiet(KindBox);
    KindBox->setCurrentIndex(KindBox->findData(Kind::Image));
    BarcodeBox->setCurrentIndex(0);
}
