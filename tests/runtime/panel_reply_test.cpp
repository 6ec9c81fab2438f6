// Replies to a panel's requests as WM_SOCKETRET brings them: record rows into the
// controls by column name, numbers with the program's decimals, the detail lists
// told, the values a reply names; the results of deletes, saves and short messages;
// an expired login; and replies that come after the dialog has ended.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"

#include "core/get_data.h"
#include "data/data_dialog.h"

namespace vesk::test {
namespace {

constexpr int kOrderPanel = 701;

// A grid of its own class that notes the commands it gets.
class RecordingGrid : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    RecordingGrid(QWidget *parent) : QWidget(parent), platform::MessageTarget(this) {}
    QString GetRuntimeClassName() const override { return QStringLiteral("CGridCtrl"); }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_DATACHANGE)
            return 0;
        const ControlCommandRecord *record = CommandRecordOf(lParam);
        codes.append(int(wParam));
        values.append(record ? record->value : QString());
        params.append(record ? record->param.data() : nullptr);
        return 1;
    }
    QList<int> codes;
    QStringList values;
    QList<QObject *> params;
};

// A result document as the executor writes it: the columns with their types, then
// each row's values by element name.
QString ResultXml(const QList<QPair<QString, int>> &columns, const QList<QList<QPair<QString, QString>>> &rows)
{
    QString xml = QStringLiteral("<DATA><FIELD>");
    for (const auto &[name, type] : columns)
        xml += QStringLiteral("<COL TYPE=\"%1\">%2</COL>").arg(type).arg(name);
    xml += QStringLiteral("</FIELD>");
    for (const auto &row : rows) {
        xml += QStringLiteral("<ROW>");
        for (const auto &[name, value] : row)
            xml += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
        xml += QStringLiteral("</ROW>");
    }
    return xml + QStringLiteral("</DATA>");
}

class PanelReplyTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousGrid_ = FindControlKind(CONTROL_GRID);
        ASSERT_TRUE(RegisterControlKind(CONTROL_GRID, [](const CDlgFile &, const ControlSite &site) {
            auto *grid = new RecordingGrid(site.Parent);
            grid->setGeometry(site.Rect);
            return grid;
        }));
        auto root = PanelDesign(QSize(500, 300), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
        SetDesignS(*root, 4, QStringLiteral("编号"));                // DataKeyField
        SetDesignS(*root, 8, QStringLiteral("明细;不存在的表"));      // ChildTable
        int y = 10;
        for (const char *name : {"编号", "名称", "数量", "单价", "备注", "缺", "附注", "客户"})
            AddControl(*root, 3, {10, y += 26, 200, 22}, QString::fromUtf8(name));
        AddControl(*root, 8, {220, 10, 260, 200}, QStringLiteral("明细"));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderPanel, 0, QStringLiteral("订单"), 2, 0}, root.get()));
    }

    void TearDown() override
    {
        RegisterControlKind(CONTROL_GRID, previousGrid_);
        LocalPanelTest::TearDown();
    }

    std::unique_ptr<CMyLog> LoadedDialog()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kOrderPanel);
        EXPECT_TRUE(dialog->LoadPanel());
        return dialog;
    }

    static LRESULT Reply(QObject *host, int kind, const CGetData &reply)
    {
        return platform::SendMessage(host, WM_SOCKETRET, WPARAM(kind), LPARAM(&reply));
    }

    static RecordingGrid *Grid(const PanelHost &host)
    {
        return dynamic_cast<RecordingGrid *>(host.Controls[8].Value.data());
    }

    static CGetData RowsReply(qint32 status, const QString &resultXml, const QString &text2 = QString())
    {
        CGetData reply;
        reply.Status = status;
        reply.ResultXml = resultXml;
        reply.Text2 = text2;
        return reply;
    }

private:
    ControlBuilder previousGrid_;
};

const QList<QPair<QString, int>> kOrderColumns = {
    {QStringLiteral("编号"), 3},  {QStringLiteral("名称"), 202}, {QStringLiteral("数量"), 131},
    {QStringLiteral("单价"), 5},  {QStringLiteral("备注"), 202}, {QStringLiteral("缺"), 202},
};

TEST_P(PanelReplyTest, RowsFillTheControlsOfTheirColumnsByNameFromTheFirstRowOnly)
{
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    auto dialog = LoadedDialog();
    dialog->SetControlValue(QStringLiteral("缺"), QStringLiteral("原值"));
    dialog->ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"客户\">7</ITEM></Contents>");
    // The row's values stand in another order than the columns, one is missing, and
    // a second row follows.
    const QString xml = ResultXml(kOrderColumns, {{{QStringLiteral("备注"), QStringLiteral("1.23456")},
                                                   {QStringLiteral("单价"), QStringLiteral("2.5")},
                                                   {QStringLiteral("数量"), QStringLiteral("3.14159")},
                                                   {QStringLiteral("名称"), QStringLiteral("螺丝<M4>")},
                                                   {QStringLiteral("编号"), QStringLiteral("17")}},
                                                  {{QStringLiteral("编号"), QStringLiteral("18")},
                                                   {QStringLiteral("名称"), QStringLiteral("第二行")}}});
    const CGetData reply = RowsReply(1, xml, QStringLiteral("<Contents><ITEM KEY=\"附注\">另附</ITEM></Contents>"));
    EXPECT_EQ(Reply(dialog.get(), 1, reply), 0);

    const struct {
        const char *control;
        const char *value;
    } shown[] = {
        {"编号", "17"},      // the key, shown by the dialog
        {"名称", "螺丝<M4>"},
        {"数量", "3.14"},    // numeric: the program's two decimals
        {"单价", "2.50"},
        {"备注", "1.23456"}, // text: as it came
        {"缺", "原值"},      // not in the row: left as it was
        {"附注", "另附"},    // named by the reply's value document
        {"客户", "7"},       // a value the panel was opened with
    };
    for (const auto &s : shown)
        EXPECT_EQ(dialog->GetControlValue(QString::fromUtf8(s.control)), QString::fromUtf8(s.value)) << s.control;
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("17"));
    ASSERT_EQ(dialog->Columns.size(), 6);
    EXPECT_EQ(dialog->Columns[2].Name, QStringLiteral("数量"));
    EXPECT_EQ(dialog->Columns[2].Type, 131);

    // The detail list is told to show the rows of this record; a name without a
    // control is told nothing.
    RecordingGrid *grid = Grid(*dialog);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->codes, QList<int>{CMD_RELOAD});
    EXPECT_EQ(grid->values[0], xml);
    EXPECT_EQ(grid->params[0], dialog.get());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(PanelReplyTest, FailedExpiredAndUnreadableRowReplies)
{
    auto dialog = LoadedDialog();
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("原值"));
    dialog->ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"客户\">7</ITEM></Contents>");
    const QString xml = ResultXml(kOrderColumns, {{{QStringLiteral("名称"), QStringLiteral("新值")}}});

    // Failed: nothing of the rows, no word, but the opening values still.
    EXPECT_EQ(Reply(dialog.get(), 1, RowsReply(0, xml, QStringLiteral("<Contents><ITEM KEY=\"附注\">x</ITEM></Contents>"))),
              0);
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("名称")), QStringLiteral("原值"));
    EXPECT_TRUE(dialog->GetControlValue(QStringLiteral("附注")).isEmpty());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户")), QStringLiteral("7"));
    EXPECT_TRUE(dialog->Columns.isEmpty());

    // A result that does not parse: skipped without a word; the value document
    // and the opening values apply.
    dialog->SetControlValue(QStringLiteral("客户"), QString());
    Reply(dialog.get(), 1, RowsReply(1, QStringLiteral("<DATA><ROW>"), QStringLiteral("<Contents><ITEM KEY=\"附注\">y</ITEM></Contents>")));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("名称")), QStringLiteral("原值"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("附注")), QStringLiteral("y"));
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("客户")), QStringLiteral("7"));
    EXPECT_TRUE(Grid(*dialog)->codes.isEmpty());
    EXPECT_EQ(boxes.count(), 0);

    // An expired login is told, whatever the kind, and nothing else happens.
    dialog->SetControlValue(QStringLiteral("客户"), QString());
    for (int kind : {1, 3}) {
        boxes.clear();
        Reply(dialog.get(), kind, RowsReply(2, xml));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("登陆身份过期,请重新登陆!"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    }
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("名称")), QStringLiteral("原值"));
    EXPECT_TRUE(dialog->GetControlValue(QStringLiteral("客户")).isEmpty());
    // No reply at all: nothing.
    EXPECT_EQ(platform::SendMessage(dialog.get(), WM_SOCKETRET, 1, 0), 0);
}

TEST_P(PanelReplyTest, DeleteSaveAndShortMessageResultsAreTold)
{
    auto dialog = LoadedDialog();
    Reply(dialog.get(), 1, RowsReply(1, ResultXml(kOrderColumns, {{{QStringLiteral("编号"), QStringLiteral("17")},
                                                                    {QStringLiteral("名称"), QStringLiteral("螺丝")}}})));
    ASSERT_EQ(dialog->CurrentKeyValue, QStringLiteral("17"));
    const QString items = QStringLiteral("<Contents><ITEM KEY=\"编号\">42</ITEM><ITEM KEY=\"附注\">已写</ITEM></Contents>");
    const struct {
        int kind;
        qint32 status;
        const char *told;     // "" when nothing is shown
        const char *key;      // the current key afterwards
        const char *name;     // 名称 afterwards
        const char *note;     // 附注 afterwards
    } cases[] = {
        {3, 0, "数据保存失败", "17", "螺丝", ""},
        {3, 1, "保存成功", "42", "螺丝", "已写"}, // the new record's key from the reply
        {2, 0, "删除失败", "42", "螺丝", "已写"},
        {2, 1, "删除成功", "", "", "已写"},       // the record's controls emptied, then the reply's values
        {4, 0, "短信没有加入发送队列", "", "", "已写"}, // a refusal is said
        {4, 1, "短信已经推送到发送平台", "", "", "已写"},
        {5, 1, "", "", "", "已写"},
        {9, 1, "", "", "", "已写"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 status %2").arg(c.kind).arg(c.status).toStdString());
        boxes.clear();
        if (c.kind == 2 && c.status == 1)
            dialog->SetControlValue(QStringLiteral("附注"), QString());
        CGetData reply;
        reply.Status = c.status;
        reply.Text2 = c.kind == 5 ? QStringLiteral("<Contents><GRID FIELD=\"x\"/></Contents>") : items;
        if (c.kind == 2)
            reply.Text2 = QStringLiteral("<Contents><ITEM KEY=\"附注\">已写</ITEM></Contents>");
        EXPECT_EQ(Reply(dialog.get(), c.kind, reply), 0);
        if (*c.told) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.told));
            EXPECT_EQ(boxes.last().caption, ApplicationTitle());
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        EXPECT_EQ(dialog->CurrentKeyValue, QString::fromUtf8(c.key));
        EXPECT_EQ(dialog->GetControlValue(QStringLiteral("名称")), QString::fromUtf8(c.name));
        EXPECT_EQ(dialog->GetControlValue(QStringLiteral("附注")), QString::fromUtf8(c.note));
    }
}

TEST_P(PanelReplyTest, RepliesAfterTheDialogEndedAreDropped)
{
    auto dialog = LoadedDialog();
    const QString xml = ResultXml(kOrderColumns, {{{QStringLiteral("名称"), QStringLiteral("迟到")}}});
    const HWND handle = dialog->hwnd();
    dialog->EndDialog(platform::IDCANCEL);
    Reply(dialog.get(), 1, RowsReply(1, xml));
    Reply(dialog.get(), 3, RowsReply(1, QString(), QStringLiteral("<Contents><ITEM KEY=\"编号\">9</ITEM></Contents>")));
    EXPECT_TRUE(dialog->GetControlValue(QStringLiteral("名称")).isEmpty());
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_EQ(boxes.count(), 0);
    // Once it is gone, its handle reaches nobody.
    dialog.reset();
    const CGetData late = RowsReply(1, xml);
    EXPECT_EQ(platform::SendMessage(handle, WM_SOCKETRET, 1, LPARAM(&late)), 0);
}

VESK_DATABASE_TEST_SUITE(PanelReplyTest);

} // namespace
} // namespace vesk::test
