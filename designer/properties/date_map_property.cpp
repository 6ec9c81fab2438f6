/*
 * Property dialogs for date fields and maps, with the functions that write their members to a
 * design record and the openers that join the two through OpenPropertyDialog. Each dialog loads
 * its control in OnInitDialog and copies its fields back only in OnOK; the opener then writes the
 * record from the control. The date dialog takes its message list and its layout from
 * MessagePropertyDialog. The map dialog fills its panel list from the canvas's node each time it
 * is initialised.
 */
#include "designer/properties/date_map_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/properties/open_property_dialog.h"

#include "controls/date_time_ctrl_ch.h"
#include "controls/dt_html_view.h"

#include "core/combo_select.h"
#include "core/dlg_file.h"
#include "core/fill_panel_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDateTimeProperty::CDateTimeProperty(QWidget *parent)
    : MessagePropertyDialog(parent)
    , NameEdit(new QLineEdit(this))
    , Formats(new QComboBox(this))
    , StartNullCheck(new QCheckBox(QStringLiteral("初始值允许为空"), this))
{
    setWindowTitle(QStringLiteral("DateTime属性设置"));
    Formats->addItems({QStringLiteral("日期"), QStringLiteral("日期时间"), QStringLiteral("时间")});
    // No format shows until OnInitDialog selects the field's own.
    Formats->setCurrentIndex(-1);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("控件名称:"), this), 0, 0);
    fields->addWidget(NameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("显示格式:"), this), 1, 0);
    fields->addWidget(Formats, 1, 1);
    fields->addWidget(StartNullCheck, 2, 1);
    fields->setColumnStretch(1, 1);
    // The base lays out the fields, the message group titled here and the two buttons.
    LayOut(fields, QStringLiteral("当文本改变时,发送如下消息:"), QStringLiteral("应用"), QStringLiteral("退出"));
    resize(520, 400);
}

void CDateTimeProperty::OnInitDialog()
{
    if (!DateTime)
        return;
    NameEdit->setText(DateTime->ControlName());
    SelectPreset(Formats, DateTime->DateFormat);
    StartNullCheck->setChecked(DateTime->StartNull != 0);
    Messages->Load(DateTime->MessageQueue);
}

void CDateTimeProperty::OnOK()
{
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (DateTime) {
        DateTime->SetControlName(NameEdit->text());
        DateTime->DateFormat = PresetCode(Formats);
        // The check box becomes 1 or 0 in StartNull.
        DateTime->StartNull = StartNullCheck->isChecked() ? 1 : 0;
        DateTime->MessageQueue = Messages->StoredText();
        // The canvas shows the chosen format at once.
        DateTime->ApplyDateFormat();
    }
    accept();
}

void WriteDateTimeDesign(const CDateTimeCtrlCh &dateTime, CDlgFile &record)
{
    record.Integer(6) = dateTime.DateFormat;
    // StartNull goes to trailing slot 1, not to an integer slot.
    record.Trailing(1) = dateTime.StartNull;
    record.String(1) = dateTime.ControlName();
    record.String(2) = dateTime.MessageQueue;
}

int OpenDateTimeProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CDateTimeProperty::DateTime, &WriteDateTimeDesign);
}

CDituProperty::CDituProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , ParamPanels(new QComboBox(this))
    , LineSqlEdit(new QPlainTextEdit(this))
    , MarkSqlEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("地图"));
    // Both statement boxes keep 70 pixels of height, and Tab moves focus instead of typing a tab.
    for (QPlainTextEdit *edit : {LineSqlEdit, MarkSqlEdit}) {
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(70);
    }
    // Builds the wrapping explanation labels placed under each group.
    const auto note = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        return label;
    };

    auto *name = new QGridLayout;
    name->addWidget(new QLabel(QStringLiteral("控件名称"), this), 0, 0);
    name->addWidget(NameEdit, 0, 1);
    name->setColumnStretch(1, 1);

    auto *track = new QGroupBox(QStringLiteral("轨迹连线参数"), this);
    auto *trackGrid = new QGridLayout(track);
    trackGrid->addWidget(new QLabel(QStringLiteral("参数窗口"), this), 0, 0);
    trackGrid->addWidget(ParamPanels, 0, 1);
    trackGrid->addWidget(new QLabel(QStringLiteral("查询"), this), 1, 0, Qt::AlignTop);
    trackGrid->addWidget(LineSqlEdit, 1, 1);
    trackGrid->addWidget(note(QStringLiteral("说明:查询SQL是地图进行连线时所使用的查询语句,该查询字段必须是位置座标。"
                                             "参数窗口为进行查询时不定数据的提供窗口,如时间段等.")),
                         2, 0, 1, 2);
    trackGrid->setColumnStretch(1, 1);

    auto *mark = new QGroupBox(QStringLiteral("标记SQL"), this);
    auto *markLayout = new QVBoxLayout(mark);
    markLayout->addWidget(MarkSqlEdit);
    markLayout->addWidget(note(QStringLiteral("说明:标记SQL是在地图上设置标记时使用的查询语句,该语句必须返回三个字段,"
                                              "分别是标题字段,内容字段,座标字段。参数为查询标志,如车牌号码等唯一可标志"
                                              "定位的数据,由消息参数传入")));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addWidget(track);
    layout->addWidget(mark);
    AddOkCancel(layout);
    resize(520, 460);
}

void CDituProperty::OnInitDialog()
{
    // Without a canvas the list is filled for node -1. The panels are sorted before a stored one
    // is looked up, and the list starts without a choice.
    FillPanelCombo(ParamPanels, Canvas ? Canvas->NodeId : -1);
    ParamPanels->model()->sort(0);
    ParamPanels->setCurrentIndex(-1);
    if (!Map)
        return;
    // Chooses the stored panel by its text among the sorted names.
    SelectStoredText(ParamPanels, Map->ParamPanel);
    NameEdit->setText(Map->ControlName());
    LineSqlEdit->setPlainText(Map->LineSql);
    MarkSqlEdit->setPlainText(Map->MarkSql);
}

void CDituProperty::OnOK()
{
    // No field is checked: an empty name or empty queries are stored as they are.
    if (Map) {
        // A panel that is no longer listed stays stored until another is chosen.
        if (ParamPanels->currentIndex() >= 0)
            Map->ParamPanel = ParamPanels->currentText();
        Map->SetControlName(NameEdit->text());
        // The object name follows the control name, as SetControlName left it.
        Map->setObjectName(Map->ControlName());
        Map->LineSql = LineSqlEdit->toPlainText();
        Map->MarkSql = MarkSqlEdit->toPlainText();
    }
    accept();
}

void WriteMapDesign(const CDTHtmlView &map, CDlgFile &record)
{
    // Strings 1 to 4 only; no integer slot is written.
    record.String(1) = map.ControlName();
    record.String(2) = map.ParamPanel;
    record.String(3) = map.LineSql;
    record.String(4) = map.MarkSql;
}

int OpenDituProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CDituProperty::Map, &WriteMapDesign);
}
