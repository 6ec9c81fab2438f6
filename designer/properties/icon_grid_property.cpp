/*
 * Builds the "图形表格属性" dialog for an icon board and moves the board's settings between its fields
 * and the board. OnInitDialog copies the board's members into the fields. OnOK checks the five
 * integer fields and only then writes every field back. WriteIconBoardDesign copies those members
 * into the design record's slots. The message list and the context-menu list are edited row by row
 * through ItemListEditor, whose row editors read Canvas only when they run, and menu rows take
 * their item text and condition from the two edits above the list.
 */
#include "designer/properties/icon_grid_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/open_property_dialog.h"

#include "controls/icon_view.h"

#include "core/combo_select.h"
#include "core/dlg_file.h"
#include "core/fill_panel_combo.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The context menu's stored form: per item its text and display condition, then
// one message; the item's condition expression is the element's text.
const ItemListForm &MenuListForm()
{
    // The first two columns are the ones EditMenuRow fills from MenuNameEdit and
    // MenuConditionEdit; the columns after them hold the row EditMessageRow returns, so a menu row
    // is the two texts followed by one message row.
    static const ItemListForm form{{{{QStringLiteral("菜单项目"), 80}, QStringLiteral("MENU")},
                                    {{QStringLiteral("显示条件"), 80}, QStringLiteral("ShowCon")},
                                    {{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                                    {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                                    {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                                    {{QStringLiteral("消息参数"), 80}, QStringLiteral("MESSAGEPAR")},
                                    {{QStringLiteral("表达式"), 120}, QString()}},
                                   {}};
    return form;
}

QLineEdit *NumberEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // The validator is parented to the edit and is deleted with it; it still lets an empty field
    // or a lone minus sign stand while typing, which is why OnOK reads each number again with
    // ReadNumber.
    edit->setValidator(new QIntValidator(edit));
    return edit;
}

QPlainTextEdit *TextBox(QWidget *parent, int height)
{
    auto *edit = new QPlainTextEdit(parent);
    // Tab moves to the next field instead of typing a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(height);
    return edit;
}

// An integer field read back as the dialog data exchange reads it: false when it
// does not hold a whole number.
bool ReadNumber(const QLineEdit *edit, int *value)
{
    bool ok = false;
    // Surrounding blanks are ignored, so " 12 " reads 12, while "" or "1.5" fails and leaves
    // *value as it was.
    const int number = edit->text().trimmed().toInt(&ok);
    if (ok)
        *value = number;
    return ok;
}

} // namespace

QStringList BackgroundPictureNames()
{
    QDir res(platform::programPath(QStringLiteral("Res")));
    res.setNameFilters({QStringLiteral("*.jpg")});
    // The pattern matches ".JPG" and ".Jpg" too: file names keep the case they have.
    res.setFilter(QDir::Files | QDir::Hidden);
    res.setSorting(QDir::Name);
    // The list holds bare file names without the folder path.
    return res.entryList();
}

CIconGridProperty::CIconGridProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , RefreshEdit(NumberEdit(this))
    , TitleFieldEdit(new QLineEdit(this))
    , PositionFieldEdit(new QLineEdit(this))
    , IconSizes(new QComboBox(this))
    , ButtonWidthEdit(NumberEdit(this))
    , ButtonHeightEdit(NumberEdit(this))
    , HorizontalGapEdit(NumberEdit(this))
    , VerticalGapEdit(NumberEdit(this))
    , Backgrounds(new QComboBox(this))
    , TipEdit(TextBox(this, 44))
    , DataSourceEdit(TextBox(this, 66))
    , TableEdit(new QLineEdit(this))
    , KeyFieldEdit(new QLineEdit(this))
    , ParameterPanels(new QComboBox(this))
    , DefaultParametersEdit(new QLineEdit(this))
    , LayoutCheck(new QCheckBox(QStringLiteral("布局"), this))
    , IconRuleEdit(TextBox(this, 66))
    // The opener sets the canvas after construction: the editors read it when they run.
    , Messages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
    , Menu(new ItemListEditor(
          MenuListForm(), [this](QStringList &row, QWidget *owner) { return EditMenuRow(row, owner); }, this))
    , MenuNameEdit(new QLineEdit(this))
    , MenuConditionEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("图形表格属性"));
    IconSizes->addItems(
        {QStringLiteral("16*16"), QStringLiteral("32*32"), QStringLiteral("48*48"), QStringLiteral("128*128")});
    // No size is shown until OnInitDialog selects the board's stored one.
    IconSizes->setCurrentIndex(-1);
    for (ItemListEditor *list : {Messages, Menu}) {
        list->AddButton()->setText(QStringLiteral("增"));
        list->EditButton()->setText(QStringLiteral("改"));
        list->DeleteButton()->setText(QStringLiteral("删"));
    }
    // A row picked in the menu shows its item text and condition for editing.
    const auto showMenuRow = [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        MenuNameEdit->setText(item->text(0));
        MenuConditionEdit->setText(item->text(1));
    };
    // itemClicked also covers a click on the row that is already current, which currentItemChanged
    // alone would miss; the null check in showMenuRow is there for currentItemChanged when the
    // list loses its current row.
    connect(Menu->List(), &QTreeWidget::itemClicked, this, showMenuRow);
    connect(Menu->List(), &QTreeWidget::currentItemChanged, this, showMenuRow);

    // Each group box gets its own grid; returning both lets each section below take the box and
    // its grid in one structured binding.
    const auto grid = [this](const QString &title) {
        auto *group = new QGroupBox(title, this);
        auto *inside = new QGridLayout(group);
        return std::pair{group, inside};
    };
    const auto label = [this](const QString &text) { return new QLabel(text, this); };

    auto [basic, basicGrid] = grid(QStringLiteral("基本控制"));
    basicGrid->addWidget(label(QStringLiteral("控件名称")), 0, 0);
    basicGrid->addWidget(NameEdit, 0, 1);
    basicGrid->addWidget(label(QStringLiteral("定时刷新")), 0, 2);
    basicGrid->addWidget(RefreshEdit, 0, 3);
    basicGrid->addWidget(label(QStringLiteral("秒")), 0, 4);
    basicGrid->addWidget(label(QStringLiteral("数\n据\n源")), 1, 0);
    basicGrid->addWidget(DataSourceEdit, 1, 1, 1, 4);
    basicGrid->addWidget(label(QStringLiteral("数据源表")), 2, 0);
    basicGrid->addWidget(TableEdit, 2, 1);
    basicGrid->addWidget(label(QStringLiteral("主键字段")), 2, 2);
    basicGrid->addWidget(KeyFieldEdit, 2, 3, 1, 2);
    basicGrid->addWidget(label(QStringLiteral("参数窗口")), 3, 0);
    basicGrid->addWidget(ParameterPanels, 3, 1);
    basicGrid->addWidget(label(QStringLiteral("默认参数")), 3, 2);
    basicGrid->addWidget(DefaultParametersEdit, 3, 3, 1, 2);
    basicGrid->addWidget(label(QStringLiteral("信息提示")), 4, 0);
    basicGrid->addWidget(TipEdit, 4, 1, 1, 4);
    // Columns 1 and 3 hold the edits and take the spare width, while the label columns keep their
    // natural size.
    basicGrid->setColumnStretch(1, 1);
    basicGrid->setColumnStretch(3, 1);

    auto [layoutBox, layoutGrid] = grid(QStringLiteral("布局"));
    // Captured by a name of its own: some compilers refuse a structured binding in a lambda.
    const auto pair = [&, layout = layoutGrid](int row, const QString &first, QWidget *a, const QString &second,
                                               QWidget *b) {
        layout->addWidget(label(first), row, 0);
        layout->addWidget(a, row, 1);
        layout->addWidget(label(second), row, 2);
        layout->addWidget(b, row, 3);
    };
    pair(0, QStringLiteral("标题字段"), TitleFieldEdit, QStringLiteral("位置字段"), PositionFieldEdit);
    pair(1, QStringLiteral("图标大小"), IconSizes, QStringLiteral("背景图片"), Backgrounds);
    pair(2, QStringLiteral("按钮宽度"), ButtonWidthEdit, QStringLiteral("按钮高度"), ButtonHeightEdit);
    pair(3, QStringLiteral("水平间距"), HorizontalGapEdit, QStringLiteral("垂直间距"), VerticalGapEdit);
    layoutGrid->addWidget(LayoutCheck, 4, 0, 1, 2);
    layoutGrid->setColumnStretch(1, 1);
    layoutGrid->setColumnStretch(3, 1);

    auto [rule, ruleGrid] = grid(QStringLiteral("图标规则(js,返回文件名称)"));
    ruleGrid->addWidget(IconRuleEdit, 0, 0);
    ruleGrid->addWidget(label(QStringLiteral("返回字符串为Res文件夹下的文件名称")), 1, 0);

    auto [messages, messageGrid] = grid(QStringLiteral("消息触发"));
    messageGrid->addWidget(Messages, 0, 0);

    auto [menu, menuGrid] = grid(QStringLiteral("右键菜单"));
    menuGrid->addWidget(label(QStringLiteral("菜单项名称")), 0, 0);
    menuGrid->addWidget(MenuNameEdit, 0, 1);
    menuGrid->addWidget(label(QStringLiteral("显示条件")), 0, 2);
    menuGrid->addWidget(MenuConditionEdit, 0, 3);
    menuGrid->addWidget(Menu, 1, 0, 1, 4);

    auto *note = label(QStringLiteral("说明:1标题字段为用来显示在图标下面的标题所在字段.2位置字段是用来存放图标位置方案的"
                                      "字段,文本型.默认参数字段格式如:车牌号=0001&&型号=小车"));
    note->setWordWrap(true);

    auto *columns = new QGridLayout;
    columns->addWidget(basic, 0, 0);
    columns->addWidget(layoutBox, 0, 1);
    columns->addWidget(rule, 1, 0);
    columns->addWidget(messages, 1, 1);
    columns->addWidget(menu, 2, 0, 1, 2);
    // The context-menu group spans both columns and takes the spare height, so a taller dialog
    // gives the menu list more rows.
    columns->setRowStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(note);
    AddOkCancel(layout);
    resize(900, 720);
}

bool CIconGridProperty::EditMenuRow(QStringList &row, QWidget *owner)
{
    // An empty row means the list editor is adding a new item.
    const bool adding = row.isEmpty();
    // Only a new row needs a name typed first; an existing row is rebuilt from whatever the two
    // edits hold.
    if (adding && MenuNameEdit->text().isEmpty()) {
        platform::messageBox(this, QStringLiteral("请先输入菜单项名称!"), ApplicationTitle(), platform::MB_OK);
        return false;
    }
    // The columns from the third on are the row's message; for a new row the message editor starts
    // blank.
    QStringList message = adding ? QStringList() : row.mid(2);
    // Cancelling the message editor leaves row unchanged, so the list keeps its old entry.
    if (!EditMessageRow(Canvas, message, owner))
        return false;
    // Example: clicking the row {"打开", "x>0", message…} shows "打开" and "x>0" in the edits;
    // retyping the name before "改" then renames the item, because the row becomes the edits'
    // current texts followed by the edited message.
    row = QStringList{MenuNameEdit->text(), MenuConditionEdit->text()} + message;
    return true;
}

void CIconGridProperty::OnInitDialog()
{
    // Without a board the fields stay as built, and OnOK writes nothing.
    if (!Board)
        return;
    // The parameter-window choices are filled for the canvas's node, or with -1 when no canvas is
    // set.
    FillPanelCombo(ParameterPanels, Canvas ? Canvas->NodeId : -1);

    NameEdit->setText(Board->ControlName());
    RefreshEdit->setText(QString::number(Board->RefreshSeconds));
    TitleFieldEdit->setText(Board->CaptionColumn);
    PositionFieldEdit->setText(Board->PositionColumn);
    ButtonWidthEdit->setText(QString::number(Board->CellWidth));
    ButtonHeightEdit->setText(QString::number(Board->CellHeight));
    HorizontalGapEdit->setText(QString::number(Board->SpaceX));
    VerticalGapEdit->setText(QString::number(Board->SpaceY));
    TipEdit->setPlainText(Board->TipTemplate);
    DataSourceEdit->setPlainText(Board->SourceSql);
    TableEdit->setText(Board->PositionTable);
    KeyFieldEdit->setText(Board->KeyColumn);
    DefaultParametersEdit->setText(Board->ParamList);
    IconRuleEdit->setPlainText(Board->ImageTemplate);

    Backgrounds->clear();
    // The blank first entry lets the board have no background picture.
    Backgrounds->addItem(QString());
    Backgrounds->addItems(BackgroundPictureNames());
    SelectStoredText(Backgrounds, Board->BackgroundImage);
    SelectStoredText(IconSizes, Board->IconSize);
    // The combo is cleared first so that a stored panel missing from the choices leaves nothing
    // selected, and OnOK then keeps the stored name.
    ParameterPanels->setCurrentIndex(-1);
    SelectComboItemByText(Board->ParamPanel, ParameterPanels);
    // Any nonzero DesignEnabled shows as checked; OnOK writes it back as 1 or 0.
    LayoutCheck->setChecked(Board->DesignEnabled != 0);

    Messages->Load(Board->ClickMessages);
    Menu->Load(Board->MenuMessages);
}

void CIconGridProperty::OnOK()
{
    // The integer fields are read as whole numbers first; one that is not keeps the
    // dialog open.
    int numbers[5] = {};
    // Index i of numbers belongs to numberEdits[i]: 0 is the refresh seconds, 1 and 2 the button
    // width and height, and 3 and 4 the horizontal and vertical gaps, the order the writes below
    // rely on.
    QLineEdit *const numberEdits[] = {RefreshEdit, ButtonWidthEdit, ButtonHeightEdit, HorizontalGapEdit,
                                      VerticalGapEdit};
    for (int i = 0; i < 5; ++i) {
        // All five fields are checked before any member is written, so a bad field leaves the
        // board untouched; for example, an empty button height stops the loop at i = 2 with that
        // edit focused and selected.
        if (!ReadNumber(numberEdits[i], &numbers[i])) {
            platform::messageBox(this, QStringLiteral("请输入一个整数。"), ApplicationTitle(), platform::MB_OK);
            numberEdits[i]->setFocus();
            numberEdits[i]->selectAll();
            return;
        }
    }
    // The numbers are checked even without a board; with no board, "确定" only closes the dialog.
    if (Board) {
        Board->SetControlName(NameEdit->text());
        Board->RefreshSeconds = numbers[0];
        Board->SourceSql = DataSourceEdit->toPlainText();
        Board->ImageTemplate = IconRuleEdit->toPlainText();
        Board->TipTemplate = TipEdit->toPlainText();
        // A picture or size that is not listed (a file gone from "Res") stays stored
        // until another is chosen; a board without a size gets the usual one.
        Board->BackgroundImage = StoredComboText(Backgrounds);
        Board->CaptionColumn = TitleFieldEdit->text();
        Board->CellWidth = numbers[1];
        Board->CellHeight = numbers[2];
        Board->IconSize = StoredComboText(IconSizes);
        if (Board->IconSize.isEmpty())
            Board->IconSize = QStringLiteral("32*32");
        Board->SpaceX = numbers[3];
        Board->SpaceY = numbers[4];
        Board->PositionColumn = PositionFieldEdit->text();
        Board->PositionTable = TableEdit->text();
        Board->KeyColumn = KeyFieldEdit->text();
        // With nothing selected the stored ParamPanel is kept, which covers a stored panel that is
        // not among the choices.
        if (ParameterPanels->currentIndex() >= 0)
            Board->ParamPanel = ParameterPanels->currentText();
        Board->ParamList = DefaultParametersEdit->text();
        Board->DesignEnabled = LayoutCheck->isChecked() ? 1 : 0;
        Board->ClickMessages = Messages->StoredText();
        Board->MenuMessages = Menu->StoredText();
    }
    accept();
}

void WriteIconBoardDesign(const CIconView &board, CDlgFile &record)
{
    // Integer slots 5 to 9 take the refresh seconds, button width, button height and the two gaps,
    // in that order.
    record.Integer(5) = board.RefreshSeconds;
    record.Integer(6) = board.CellWidth;
    record.Integer(7) = board.CellHeight;
    record.Integer(8) = board.SpaceX;
    record.Integer(9) = board.SpaceY;
    // The array order fixes the slots: entry i goes to String(i + 2), so SourceSql lands in 2 and
    // ParamList in 14, and inserting an entry shifts every slot after it.
    const QString *const strings[] = {&board.SourceSql,    &board.ImageTemplate,   &board.ClickMessages,
                                      &board.MenuMessages, &board.BackgroundImage, &board.TipTemplate,
                                      &board.CaptionColumn, &board.IconSize,       &board.PositionColumn,
                                      &board.PositionTable, &board.KeyColumn,      &board.ParamPanel,
                                      &board.ParamList};
    record.String(1) = board.ControlName();
    for (int i = 0; i < int(std::size(strings)); ++i)
        record.String(i + 2) = *strings[i];
    record.Trailing(1) = board.DesignEnabled;
}

int OpenIconGridProperty(CDlgView &canvas, QWidget *control)
{
    // The dialog reaches the board through its Board member and the record is written by
    // WriteIconBoardDesign; the return value is whatever OpenPropertyDialog gives.
    return OpenPropertyDialog(canvas, control, &CIconGridProperty::Board, &WriteIconBoardDesign);
}
