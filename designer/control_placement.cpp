/*
 * Places new controls on the designed panel: one control from a tool, or several at once from the
 * field, record-count, sum and average, and OK/Cancel placements. Each path fills a CDlgFile
 * record (kind, rectangle, name, caption, settings) and hands it to AddNewControl, which builds
 * the widget inside its container, registers it and shows it. Default names are a kind's prefix
 * plus the lowest free number across the panel. While a PlacingMany is alive, names come from one
 * set that grows with each placed control, and the overlay is raised once at the end rather than
 * after each control.
 */
#include "designer/dlg_view.h"

#include "designer/designed_panel.h"
#include "designer/field_input.h"
#include "designer/grid/grid_companion_dialogs.h"
#include "designer/new_control_design.h"
#include "designer/properties/check_properties.h"

#include "controls/check_button.h"
#include "controls/cool_tab_ctrl.h"
#include "grid/grid_ctrl.h"
#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/dlg_file.h"
#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "platform/message_box.h"

namespace {

// The size a new control of a kind is made with; empty for kinds that are not
// placed one by one.
QSize DefaultSize(int kind)
{
    switch (kind) {
    case CONTROL_STATIC: return {50, 25};
    case CONTROL_GROUPBOX: return {100, 80};
    case CONTROL_EDIT: return {50, 25};
    case CONTROL_RICHEDIT: return {80, 50};
    case CONTROL_CHECKBOX: return {80, 25};
    case CONTROL_DROPDOWN: return {90, 100};
    case CONTROL_DATETIME: return {85, 25};
    case CONTROL_RADIO: return {55, 25};
    case CONTROL_BUTTON: return {60, 25};
    case CONTROL_GRID:
    case CONTROL_PICTURE:
    case CONTROL_ATTACHMENT:
    case CONTROL_TABCTRL:
    case CONTROL_CHART:
    case CONTROL_CHECKLIST:
    case CONTROL_TREE:
    case CONTROL_SELFLIST:
    case CONTROL_MAP:
    case CONTROL_ICONBOARD:
    case CONTROL_HTML: return {100, 100};
    default: return {};
    }
}

// The first part of a default name, to which MakeDefaultControlName adds the lowest free number; a
// kind not listed gets an empty prefix, and so no default name.
QString NamePrefix(int kind)
{
    switch (kind) {
    case CONTROL_PANEL: return QStringLiteral("Dialog");
    case CONTROL_STATIC: return QStringLiteral("Static");
    case CONTROL_GROUPBOX: return QStringLiteral("Group");
    case CONTROL_EDIT: return QStringLiteral("Edit");
    case CONTROL_RICHEDIT: return QStringLiteral("RichEdit");
    case CONTROL_CHECKBOX: return QStringLiteral("Check");
    case CONTROL_DROPDOWN: return QStringLiteral("ListBox");
    case CONTROL_DATETIME: return QStringLiteral("DateTime");
    case CONTROL_GRID: return QStringLiteral("Grid");
    case CONTROL_PICTURE: return QStringLiteral("Picture");
    case CONTROL_ATTACHMENT: return QStringLiteral("Ole");
    case CONTROL_RADIO: return QStringLiteral("Radio");
    case CONTROL_BUTTON: return QStringLiteral("Button");
    case CONTROL_TABCTRL: return QStringLiteral("TabCtrl");
    case CONTROL_CHART: return QStringLiteral("Chart");
    case CONTROL_CHECKLIST: return QStringLiteral("CheckListBox");
    case CONTROL_TREE: return QStringLiteral("Tree");
    case CONTROL_SELFLIST: return QStringLiteral("ListCtrl");
    case CONTROL_MAP: return QStringLiteral("Ditu");
    case CONTROL_ICONBOARD: return QStringLiteral("IconView");
    case CONTROL_HTML: return QStringLiteral("ObjectHtml");
    default: return QString();
    }
}

// The ADO type of a boolean column; CreateFieldControl gives its check box stored values of its
// own.
constexpr int kAdoBoolean = 11;

// The control kind that shows a field of an ADO data type.
int KindOfFieldType(int type)
{
    // Numeric and character types get an edit box, date and time types a date-time control, the
    // boolean type a check box and binary types a picture.
    if ((type >= 2 && type <= 6) || (type >= 16 && type <= 21) || (type >= 129 && type <= 131)
        || (type >= 200 && type <= 203))
        return CONTROL_EDIT;
    if (type == 7 || (type >= 133 && type <= 135))
        return CONTROL_DATETIME;
    if (type == 11)
        return CONTROL_CHECKBOX;
    if (type == 128 || type == 204 || type == 205)
        return CONTROL_PICTURE;
    // Any other type number is returned unchanged and read as a kind by CreateControlInRect, which
    // places nothing unless it equals one of the four kinds it accepts.
    return type;
}

// A configured message list of one message, as the controls run it.
QString OneMessage(const QString &accept, int type, const QString &parameter = QString())
{
    // The list is written as a Contents root with one empty ITEM, then reopened as a CXmlDoc so
    // the attributes can be set on that ITEM.
    XmlStreamWriter document(QStringLiteral("Contents"));
    document.BeginElement(QStringLiteral("ITEM"));
    document.EndElement();
    CXmlDoc doc(document.Finish());
    doc.FindChildElement(QStringLiteral("ITEM"));
    doc.SetChildAttribute(QStringLiteral("ACCEPT"), accept);
    doc.SetChildAttributeInt(QStringLiteral("SENDCON"), 0);
    doc.SetChildAttributeInt(QStringLiteral("MESSAGETYPE"), type);
    // A null parameter leaves MESSAGEPAR out, as for the OK and Cancel buttons; an empty but
    // non-null one writes it empty.
    if (!parameter.isNull())
        doc.SetChildAttribute(QStringLiteral("MESSAGEPAR"), parameter);
    return doc.GetDocText();
}

// Layout numbers of a field import document.
struct FieldLayout {
    int Lead = -1, Rows = 0, Columns = 0, Captions = 0, CaptionWidth = 0, CaptionHeight = 0;
    int ControlWidth = 0, ControlHeight = 0, HorizontalGap = 0, VerticalGap = 0;
    QList<QPair<QString, int>> Fields; // name and ADO type
};

bool ReadFieldLayout(const QString &text, FieldLayout *layout)
{
    CXmlDoc doc;
    if (!doc.SetDocText(text))
        return false;
    // Each lookup starts again from the first child, so the elements may come in any order and the
    // first of a name counts.
    const auto number = [&doc](const char *name) {
        doc.ResetChildPos();
        return doc.FindChildElement(QLatin1String(name)) ? doc.GetChildText().trimmed().toInt() : 0;
    };
    // A missing or non-numeric element reads as 0, so a document without LEAD lays its fields out
    // as Lead 0 does.
    layout->Lead = number("LEAD");
    layout->Rows = number("ROWCNT");
    layout->Columns = number("COLCNT");
    layout->Captions = number("GETCAP");
    layout->CaptionWidth = number("CAPWID");
    layout->CaptionHeight = number("CAPHGT");
    layout->ControlWidth = number("CTRLWID");
    layout->ControlHeight = number("CTRLHGT");
    layout->HorizontalGap = number("HSIZE");
    layout->VerticalGap = number("VSIZE");
    doc.ResetChildPos();
    // The fields are the FIELD children of the first ITEM only, each with its TYPE attribute as
    // the ADO type; a TYPE that is not a number reads 0.
    if (doc.FindChildElement(QStringLiteral("ITEM"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("FIELD")))
            layout->Fields.append({doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("TYPE")).toInt()});
    }
    return true;
}

} // namespace

// The names the panel's controls bear, and the panel's own.
QSet<QString> CDlgView::TakenNames() const
{
    QSet<QString> taken;
    taken.reserve(Controls.GetSize() + 1);
    if (Panel)
        taken.insert(Panel->Name);
    for (const KeyValueItem &item : Controls)
        if (item.Value)
            taken.insert(item.Name);
    // A deleted control's name that statements still bear: a control placed
    // under it would take what they ask of the one deleted.
    taken.unite(References.NamesOfGone());
    return taken;
}

QString CDlgView::MakeDefaultControlName(int kind) const
{
    const QString prefix = NamePrefix(kind);
    if (prefix.isEmpty())
        return QString();
    // Names are looked up across the panel, whatever the kind: two controls of one
    // name would take each other's values and messages. While many controls are
    // placed, no name is freed: the search goes on where the last one ended.
    const QSet<QString> taken = placing_ ? QSet<QString>() : TakenNames();
    const QSet<QString> &names = placing_ ? placing_->Taken : taken;
    // Example: with Edit0 and Edit1 taken, n climbs from 0 to 2 and the name is Edit2. Inside a
    // PlacingMany, Next then holds 2 for Edit and AddNewControl adds Edit2 to Taken, so the next
    // search starts at 2 and stops at 3.
    int n = placing_ ? placing_->Next.value(prefix) : 0;
    while (names.contains(prefix + QString::number(n)))
        ++n;
    if (placing_)
        placing_->Next.insert(prefix, n);
    return prefix + QString::number(n);
}

// Many controls placed at once: the names as PlacedNames keeps them, and the
// overlay raised over them once at the end.
class CDlgView::PlacingMany {
public:
    // The taken names are read once here; afterwards only AddNewControl adds to them, so a name is
    // never handed out twice during the placement.
    explicit PlacingMany(CDlgView &view) : view_(view)
    {
        view_.placing_.emplace();
        view_.placing_->Taken = view_.TakenNames();
    }
    // Clearing placing_ makes later names look across the panel again, and the single raise puts
    // the overlay back above every control created while raising was held back.
    ~PlacingMany()
    {
        view_.placing_.reset();
        view_.overlay_->raise();
    }
    PlacingMany(const PlacingMany &) = delete;
    PlacingMany &operator=(const PlacingMany &) = delete;

private:
    CDlgView &view_;
};

// The widget is built by the builder found for the record's kind, inside `container`, at the
// window rectangle WindowRectOf gives for the design rectangle. Null when the kind has no builder,
// there is no container or panel, or the builder makes nothing; a failed build adds no name to the
// taken ones.
QWidget *CDlgView::AddNewControl(QWidget *container, const CDlgFile &record)
{
    const ControlBuilder build = FindControlKind(record.ControlKind);
    if (!build || !container || !Panel)
        return nullptr;
    const QRect rect(record.Left, record.Top, record.Width, record.Height);
    const ControlSite site{*Panel, container, WindowRectOf(record.ControlKind, rect), PanelScale{}};
    QWidget *control = build(record, site);
    if (!control)
        return nullptr;
    RegisterControl(control, record, container, false);
    control->show();
    // Outside a PlacingMany the overlay is raised after each control, so it stays above the one
    // just shown.
    if (placing_)
        placing_->Taken.insert(record.Name);
    else
        overlay_->raise();
    return control;
}

QWidget *CDlgView::CreateControlOfKind(QWidget *container, int kind, int x, int y)
{
    const QSize size = DefaultSize(kind);
    // A kind without a default size, the panel among them, is never placed this way.
    if (size.isEmpty())
        return nullptr;
    CDlgFile record;
    record.ControlKind = kind;
    record.Left = x;
    record.Top = y;
    record.Width = size.width();
    record.Height = size.height();
    record.Name = MakeDefaultControlName(kind);
    SeedNewControlDesign(record);
    return AddNewControl(container, record);
}

QWidget *CDlgView::CreateControlInRect(QWidget *container, const QRect &rect, int kind, const QString &text)
{
    // Only these four kinds can be drawn into a given rectangle; any other returns null before a
    // name is made.
    if (kind != CONTROL_STATIC && kind != CONTROL_EDIT && kind != CONTROL_CHECKBOX && kind != CONTROL_DATETIME)
        return nullptr;
    CDlgFile record;
    record.ControlKind = kind;
    record.Left = rect.left();
    record.Top = rect.top();
    record.Width = rect.width();
    record.Height = rect.height();
    // A static text gets a generated name and shows the text as its caption; the other three take
    // the text as their name, as a field's control bears the field's name, and fall back to a
    // generated name when it is empty.
    if (kind == CONTROL_STATIC) {
        record.Name = MakeDefaultControlName(kind);
        record.Caption = text;
    } else {
        record.Name = text.isEmpty() ? MakeDefaultControlName(kind) : text;
    }
    SeedNewControlDesign(record);
    return AddNewControl(container, record);
}

QWidget *CDlgView::CreateFieldControl(QWidget *container, const QRect &rect, const QString &field, int type)
{
    const int kind = KindOfFieldType(type);
    QWidget *control = CreateControlInRect(container, rect, kind, field);
    // A boolean column's box is named after the field and keeps the caption its
    // class starts with. The column's values read "-1" (true) and "0": the box
    // shows and writes back what is stored, not its own "1".
    auto *check = dynamic_cast<CCheckButton *>(control);
    if (!check || type != kAdoBoolean)
        return control;
    check->SelStr = QStringLiteral("-1");
    check->NoSelStr = QStringLiteral("0");
    // The design record is written again, so the saved design carries the new selected and
    // unselected values.
    if (CDlgFile *record = Designs.RecordOf(check))
        WriteCheckBoxDesign(*check, *record);
    return control;
}

void CDlgView::PlaceNewControl(const QPoint &screenPoint, int tool)
{
    if (!Panel)
        return;
    // The container under the point: a group box, the active page of a tab control,
    // a later one inside an earlier one; else the panel.
    QWidget *container = nullptr;
    // Only visible group boxes and tab controls are tested, and a later match in Controls replaces
    // an earlier one.
    for (const KeyValueItem &item : Controls) {
        QWidget *control = item.Value;
        if (!control || !control->isVisible())
            continue;
        const int kind = GetControlTypeCode(control);
        if (kind != CONTROL_GROUPBOX && kind != CONTROL_TABCTRL)
            continue;
        // The test uses the control's whole screen rectangle, border and tabs included.
        if (!QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).contains(screenPoint))
            continue;
        if (kind == CONTROL_GROUPBOX) {
            container = control;
        } else if (auto *cool = dynamic_cast<CCoolTabCtrl *>(control)) {
            // A tab control without an active page window leaves whatever container was found
            // before it.
            if (QWidget *page = cool->GetPageWindow(cool->GetActivePage()))
                container = page;
        } else if (auto *tabs = dynamic_cast<PlaceholderTabCtrl *>(control)) {
            const QList<PlaceholderControl *> pages = tabs->Pages();
            const int active = tabs->GetActivePage();
            if (active >= 0 && active < pages.size())
                container = pages[active];
        }
    }
    // A point outside every container and outside the panel places nothing and opens no dialog.
    if (!container) {
        if (!QRect(Panel->mapToGlobal(QPoint(0, 0)), Panel->size()).contains(screenPoint))
            return;
        container = Panel;
    }
    const QPoint at = container->mapFromGlobal(screenPoint);

    // Tools 16 to 19 are composite placements, each but 19 behind a dialog that may be cancelled;
    // any other number is taken as a control kind.
    switch (tool) {
    case 16: {
        CFieldInput dialog(this);
        dialog.PanelNodeId = NodeId;
        dialog.ParentNodeId = OpenerValue;
        // The room left from the point to the container's bottom-right corner: a 400 by 300 page
        // clicked at (100, 50) leaves 300 by 250.
        dialog.Room = container->size() - QSize(at.x(), at.y());
        if (dialog.exec() != QDialog::Accepted)
            return;
        PlaceFields(container, at, dialog.Result);
        break;
    }
    case 17: {
        CInputGridRecord dialog(*this, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        PlaceRecordCountLine(container, at, dialog.GridName, dialog.RecordCountName, dialog.PageCountName,
                             dialog.CurrentPageName);
        break;
    }
    case 18: {
        CSumAvgInput dialog(*this, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        PlaceSumAndAverage(container, at, dialog.SumText, dialog.AverageText);
        break;
    }
    case 19:
        PlaceOkCancel(container, at);
        break;
    default:
        // When the kind has no default size or the build fails, nothing is selected and the layout
        // is not marked changed.
        if (QWidget *made = CreateControlOfKind(container, tool, at.x(), at.y())) {
            Modified = 1;
            // The control just placed is the one selected: "属性设置" opens its dialog.
            Selected = made;
            Tracker.m_rect = CanvasRect(made);
            overlay_->update();
        }
        return;
    }
    // One repaint after a composite placement, however many controls it made, and also after one
    // it refused.
    overlay_->update();
}

void CDlgView::PlaceFields(QWidget *container, const QPoint &at, const QString &document)
{
    FieldLayout layout;
    if (!ReadFieldLayout(document, &layout))
        return;
    // One PlacingMany for the whole layout, so the generated names follow on from one another and
    // the overlay is raised once.
    const PlacingMany placing(*this);
    const int countBefore = Controls.GetSize();
    const int x0 = at.x();
    int y = at.y();
    int x = x0;
    // Lead 0 and 1 place the document's fields left to right, starting a new line after Columns of
    // them; Rows plays no part here.
    if (layout.Lead == 0 || layout.Lead == 1) {
        int c = 0;
        for (const auto &[name, type] : layout.Fields) {
            // Example: Columns 2 with three fields puts the third at x0, ControlHeight plus
            // VerticalGap lower. With Columns 0 or less the test holds before every field, so even
            // the first starts a line down.
            if (c >= layout.Columns) {
                y += layout.ControlHeight + layout.VerticalGap;
                x = x0;
                c = 0;
            }
            // With captions, a static text bearing the field's name comes before each control and
            // x moves across both; the line still advances by ControlHeight alone.
            if (layout.Captions) {
                CreateControlInRect(container, Ltrb(x, y, x + layout.CaptionWidth, y + layout.CaptionHeight),
                                    CONTROL_STATIC, name);
                x += layout.CaptionWidth + layout.HorizontalGap;
                CreateFieldControl(container, Ltrb(x, y, x + layout.ControlWidth, y + layout.ControlHeight), name,
                                   type);
                x += layout.ControlWidth + layout.HorizontalGap;
            } else {
                // Without captions the left edge comes from the column index: ControlWidth 80,
                // HorizontalGap 10 and c 2 give x0 + 180.
                const int left = x0 + (layout.ControlWidth + layout.HorizontalGap) * c;
                CreateFieldControl(container, QRect(left, y, layout.ControlWidth, layout.ControlHeight), name, type);
            }
            ++c;
        }
    } else if (layout.Lead == 2) {
        // Lead 2 ignores the field list and fills a Rows by Columns grid of empty edit boxes with
        // generated names, each led by a placeholder caption when Captions is set.
        for (int row = 0; row < layout.Rows; ++row) {
            for (int column = 0; column < layout.Columns; ++column) {
                if (layout.Captions) {
                    CreateControlInRect(container, Ltrb(x, y, x + layout.CaptionWidth, y + layout.CaptionHeight),
                                        CONTROL_STATIC, QStringLiteral("静态框"));
                    x += layout.CaptionWidth + layout.HorizontalGap;
                }
                CreateControlInRect(container, Ltrb(x, y, x + layout.ControlWidth, y + layout.ControlHeight),
                                    CONTROL_EDIT, QString());
                x += layout.ControlWidth + layout.HorizontalGap;
            }
            x = x0;
            y += layout.ControlHeight + layout.VerticalGap;
        }
    }
    // What was placed is a change to save like any other.
    if (Controls.GetSize() != countBefore)
        Modified = 1;
}

void CDlgView::PlaceRecordCountLine(QWidget *container, const QPoint &at, const QString &grid,
                                    const QString &countName, const QString &pageCountName,
                                    const QString &currentPageName)
{
    const int x = at.x();
    const int y = at.y();
    // Each piece is a static text 20 pixels high from x+left to x+right; a sunken one (Int6 1)
    // bears the name given, the others a fixed caption and a generated name.
    const auto text = [&](int left, int right, const QString &name, const QString &caption, bool sunken) {
        CDlgFile record;
        record.ControlKind = CONTROL_STATIC;
        record.Left = x + left;
        record.Top = y;
        record.Width = right - left;
        record.Height = 20;
        // There is no PlacingMany here, so each generated name is looked up across the panel,
        // which by then holds the pieces placed before.
        record.Name = name.isEmpty() ? MakeDefaultControlName(CONTROL_STATIC) : name;
        record.Caption = caption;
        record.Int6 = sunken ? 1 : 0;
        AddNewControl(container, record);
    };
    // The pieces run along 310 pixels: caption, count, caption, page count, caption, page
    // drop-down, caption.
    text(0, 70, QString(), QStringLiteral("共有记录数:"), false);
    text(70, 100, countName, QString(), true);
    text(100, 130, QString(), QStringLiteral("分为"), false);
    text(130, 160, pageCountName, QString(), true);
    text(160, 230, QString(), QStringLiteral("页,当前为第"), false);
    CDlgFile pages;
    pages.ControlKind = CONTROL_DROPDOWN;
    pages.Left = x + 230;
    pages.Top = y;
    pages.Width = 60;
    pages.Height = 20;
    // The drop-down's own defaults first (empty allowed, no tab index), then
    // what the line sets.
    SeedNewControlDesign(pages);
    pages.Int6 = 1;
    pages.Name = currentPageName;
    // The drop-down's message list: one message of type 21 addressed to the grid, with the
    // drop-down's own name as its parameter.
    pages.Str3 = OneMessage(grid, 21, currentPageName);
    AddNewControl(container, pages);
    text(290, 310, QString(), QStringLiteral("页"), false);

    // The grid is found by name among the panel's controls; only the first grid of that name is
    // updated, and when none is found only the line itself is placed.
    for (const KeyValueItem &item : Controls) {
        if (item.Name != grid || GetControlTypeCode(item.Value) != CONTROL_GRID)
            continue;
        // The grid object too: its settings sheet shows and writes back what it holds.
        if (auto *target = dynamic_cast<CGridCtrl *>(item.Value.data())) {
            target->RecordCountName = countName;
            target->RecordPageName = pageCountName;
            target->CurPageName = currentPageName;
        }
        if (CDlgFile *record = Designs.RecordOf(item.Value)) {
            record->Str12 = countName;
            record->Str13 = pageCountName;
            record->Str14 = currentPageName;
        }
        break;
    }
    // Set even when no piece of the line could be built.
    Modified = 1;
}

void CDlgView::PlaceSumAndAverage(QWidget *container, const QPoint &at, const QString &sums,
                                  const QString &averages)
{
    const PlacingMany placing(*this);
    int x = at.x();
    const int y = at.y();
    // Both lists are ';'-separated and an item's name is what stands before its first '-'; empty
    // names are skipped, so "Amount-1;" gives one item, Amount.
    const QStringList items = sums.split(QLatin1Char(';')) + averages.split(QLatin1Char(';'));
    for (const QString &item : items) {
        const QString name = item.section(QLatin1Char('-'), 0, 0);
        if (name.isEmpty())
            continue;
        // The label is 13 pixels per character of the name: Amount gives 78, the 50-pixel value
        // box follows it, and the next pair starts 128 pixels further right.
        const int labelWidth = 13 * int(name.size());
        CDlgFile label;
        label.ControlKind = CONTROL_STATIC;
        label.Left = x;
        label.Top = y;
        label.Width = labelWidth;
        label.Height = 20;
        label.Name = MakeDefaultControlName(CONTROL_STATIC);
        label.Caption = name;
        AddNewControl(container, label);
        CDlgFile value;
        value.ControlKind = CONTROL_STATIC;
        value.Left = x + labelWidth;
        value.Top = y;
        value.Width = 50;
        value.Height = 20;
        // The value box is sunken and bears the item's name; the label beside it gets a generated
        // name.
        value.Int6 = 1;
        value.Name = name;
        AddNewControl(container, value);
        x += labelWidth + 50;
        Modified = 1;
    }
}

void CDlgView::PlaceOkCancel(QWidget *container, const QPoint &at)
{
    // Only the panel itself, and only when it has a name, takes the pair, because each button's
    // message is addressed to that name; anything else is refused with a warning.
    if (container != Panel.data() || Panel->Name.isEmpty()) {
        platform::messageBox(this, QStringLiteral("确定取消组合按钮只能放在对话框窗口下,不能放在子窗口中"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const auto button = [&](int left, const QString &name, const QString &caption, int command) {
        CDlgFile record;
        record.ControlKind = CONTROL_BUTTON;
        record.Left = at.x() + left;
        record.Top = at.y();
        record.Width = 100;
        record.Height = 20;
        record.Name = name;
        record.Caption = caption;
        record.Str8 = OneMessage(Panel->Name, command);
        AddNewControl(container, record);
    };
    // IDOK and IDCANCEL side by side, each 100 by 20, with messages of types 4 and 5 addressed to
    // the panel.
    button(0, QStringLiteral("IDOK"), QStringLiteral("确定"), 4);
    button(100, QStringLiteral("IDCANCEL"), QStringLiteral("取消"), 5);
    Modified = 1;
}
