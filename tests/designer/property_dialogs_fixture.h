#pragma once

// A panel on the canvas with one control of each kind whose property dialog the
// tree, collection list, icon board, tab control, static text and drop-down tests
// open: every setting stored as the dialogs write it, the tables the tree and the
// board show, and panels under the panel's node for the panel lists. Both engines.
#include "designer_fixture.h"

#include "runtime/my_log.h"
#include "support/grab_png.h"

#include "core/result_rows.h"
#include "shell/shell_requests.h"

#include <QDir>
#include <QImage>

namespace vesk::test {

class PropertyDialogsTest : public DesignerTest {
protected:
    enum : int { kNode = 130, kAddPanel = 131, kEditPanel = 132, kNamelessPanel = 133, kParamPanel = 134 };

    // Message lists in the forms the dialogs store: with "EXPRESSIONPAR" (tree,
    // collection list, icon board) and without (static text, drop-down).
    static QString Messages8202(const QString &receiver, int type, const QString &parameter)
    {
        return QStringLiteral("<Contents>\r\n<ITEM ACCEPT=\"%1\" SENDCON=\"0\" MESSAGETYPE=\"%2\" MESSAGEPAR=\"%3\" "
                              "EXPRESSIONPAR=\"\"/>\r\n</Contents>\r\n")
            .arg(receiver)
            .arg(type)
            .arg(parameter);
    }
    static QString TextChangeMessages(const QString &receiver, int type, const QString &condition)
    {
        return QStringLiteral("<Contents>\r\n<ITEM ACCEPT=\"%1\" SENDCON=\"1\" MESSAGETYPE=\"%2\" MESSAGEPAR=\"\">%3"
                              "</ITEM>\r\n</Contents>\r\n")
            .arg(receiver)
            .arg(type)
            .arg(condition);
    }
    static QString TwoColumns()
    {
        return QStringLiteral("<Data>\r\n<COL FieldText=\"品名\" FieldWidth=\"120\" ColType=\"1\" SelStr=\"\"/>\r\n"
                              "<COL FieldText=\"规格\" FieldWidth=\"80\" ColType=\"3\" SelStr=\"大#小\"/>\r\n</Data>\r\n");
    }

    static std::unique_ptr<CDlgFile> Design()
    {
        auto root = PanelDesign(QSize(760, 560), QStringLiteral("属性"), QStringLiteral("属性面板"), 2);

        CDlgFile &tree = AddControl(*root, CONTROL_TREE, {10, 10, 200, 200}, QStringLiteral("部门树"));
        const QString treeStrings[] = {QStringLiteral("select ID,上级,名称,编码 from 部门"),
                                       QStringLiteral("部门"),
                                       QStringLiteral("全部部门"),
                                       QStringLiteral("ID"),
                                       QStringLiteral("上级"),
                                       QStringLiteral("名称"),
                                       QStringLiteral("编码"),
                                       QStringLiteral("新增部门-131"),
                                       QString(),
                                       Messages8202(QStringLiteral("类别"), 22, QStringLiteral("?编码")),
                                       QStringLiteral("编码"),
                                       QStringLiteral("yyyy###")};
        for (int i = 0; i < 12; ++i)
            tree.String(i + 2) = treeStrings[i];

        CDlgFile &list = AddControl(*root, CONTROL_SELFLIST, {220, 10, 300, 120}, QStringLiteral("明细"));
        list.String(2) = TwoColumns();
        list.String(3) = Messages8202(QStringLiteral("标题"), 10, QString());
        list.Trailing(2) = 1;

        CDlgFile &board = AddControl(*root, CONTROL_ICONBOARD, {220, 140, 300, 150}, QStringLiteral("车辆"));
        const int boardNumbers[] = {30, 80, 70, 12, 8};
        for (int i = 0; i < 5; ++i)
            board.Integer(i + 5) = boardNumbers[i];
        const QString boardStrings[] = {QStringLiteral("select * from 车辆"),
                                        QStringLiteral("'car.jpg'"),
                                        Messages8202(QStringLiteral("标题"), 22, QStringLiteral("?车牌号")),
                                        QStringLiteral("<Contents>\r\n<ITEM MENU=\"停用\" ShowCon=\"&apos;?状态&apos;==&apos;在用&apos;\" "
                                                       "ACCEPT=\"标题\" SENDCON=\"0\" MESSAGETYPE=\"11\" "
                                                       "MESSAGEPAR=\"\"/>\r\n</Contents>\r\n"),
                                        QStringLiteral("back.jpg"),
                                        QStringLiteral("车牌:?车牌号"),
                                        QStringLiteral("车牌号"),
                                        QStringLiteral("48*48"),
                                        QStringLiteral("位置"),
                                        QStringLiteral("车辆"),
                                        QStringLiteral("ID"),
                                        QStringLiteral("车辆参数-134"),
                                        QStringLiteral("车牌号=0001&&型号=小车")};
        for (int i = 0; i < 13; ++i)
            board.String(i + 2) = boardStrings[i];
        board.Trailing(1) = 1;

        CDlgFile &tabs = AddControl(*root, CONTROL_TABCTRL, {10, 220, 300, 200}, QStringLiteral("页签"));
        AddControl(tabs, CONTROL_TABPAGE, {}, QStringLiteral("基本"), QStringLiteral("基本信息"));
        CDlgFile &other = AddControl(tabs, CONTROL_TABPAGE, {}, QStringLiteral("其他"));
        AddControl(other, CONTROL_EDIT, {10, 10, 120, 22}, QStringLiteral("备注二"));

        CDlgFile &text = AddControl(*root, CONTROL_STATIC, {320, 300, 160, 24}, QStringLiteral("标题"),
                                    QStringLiteral("客户名称"));
        text.Integer(5) = 1; // data display
        text.Integer(6) = 1; // sunken
        text.Integer(8) = 2; // right
        text.Trailing(1) = 1; // top
        text.Trailing(2) = 1; // ellipsis
        text.String(3) = QStringLiteral("select 客户名称 from 客户 where ID=?编号");
        text.String(4) = QStringLiteral("编号");
        text.String(5) = TextChangeMessages(QStringLiteral("类别"), 10, QStringLiteral("'?标题'!=''"));
        SetDesignFont(text, QStringLiteral("宋体"), -14, 700, 0x0000C0);
        // A font its dialog offers whole: italic, underline, strike-out, character set.
        text.Font.LogFont.lfItalic = 1;
        text.Font.LogFont.lfUnderline = 1;
        text.Font.LogFont.lfStrikeOut = 1;
        text.Font.LogFont.lfCharSet = 134;

        CDlgFile &kind = AddControl(*root, CONTROL_DROPDOWN, {320, 340, 160, 22}, QStringLiteral("类别"));
        kind.Integer(5) = 2; // tab index
        kind.Integer(6) = 1; // drop list
        kind.Trailing(1) = 1;
        kind.String(2) = QStringLiteral("批发;零售;代理");
        kind.String(3) = TextChangeMessages(QStringLiteral("标题"), 11, QStringLiteral("'?类别'=='代理'"));
        kind.String(4) = QStringLiteral("@1");
        return root;
    }

    // The design the canvas opens; a fixture with other controls gives its own.
    virtual std::unique_ptr<CDlgFile> StoredPanel() const { return Design(); }

    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 部门(ID integer primary key,上级 integer,名称 varchar(40),编码 varchar(20))"));
        exec(QStringLiteral("insert into 部门 values(1,0,'总部','01')"));
        exec(QStringLiteral("insert into 部门 values(2,1,'销售部','0101')"));
        exec(QStringLiteral("insert into 部门 values(3,1,'财务部','0102')"));
        exec(QStringLiteral("create table 车辆(ID integer primary key,车牌号 varchar(20),状态 varchar(10),位置 varchar(40))"));
        exec(QStringLiteral("insert into 车辆 values(1,'京A0001','在用','')"));
        exec(QStringLiteral("insert into 车辆 values(2,'京A0002','停用','')"));
        for (const auto &[id, name] : {std::pair{int(kAddPanel), "新增部门"}, std::pair{int(kEditPanel), "编辑部门"},
                                       std::pair{int(kNamelessPanel), ""}, std::pair{int(kParamPanel), "车辆参数"}})
            StorePanel(db, ModelNodeRow{id, kNode, QString::fromUtf8(name), 3}, nullptr);
        // The board's background picture in the program's "Res" folder.
        QDir().mkpath(folder.file(QStringLiteral("Res")));
        WritePicture(QStringLiteral("back.jpg"));
        Store(kNode, *StoredPanel());
        originalBytes = StoredBytes(kNode);
        view = Open(kNode)->GetActiveView();
        ASSERT_NE(view, nullptr);
    }

    // A small picture file in "Res".
    void WritePicture(const QString &name)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(folder.file(QStringLiteral("Res/") + name), "JPG"));
    }

    template <class T>
    T *Live(const QString &name) const
    {
        return dynamic_cast<T *>(Control(*view, name));
    }

    // The record of a control in the stored design, at any depth (held until the
    // next call).
    CDlgFile *StoredControl(const QString &name)
    {
        stored = StoredDesign(kNode);
        std::function<const CDlgFile *(const CDlgFile &)> find = [&](const CDlgFile &parent) -> const CDlgFile * {
            for (qsizetype i = 0; i < parent.Children.GetSize(); ++i) {
                auto *child = dynamic_cast<const CDlgFile *>(parent.Children.GetAt(i));
                if (!child)
                    continue;
                if (child->Name == name)
                    return child;
                if (const CDlgFile *inner = find(*child))
                    return inner;
            }
            return nullptr;
        };
        return stored ? const_cast<CDlgFile *>(find(*stored)) : nullptr;
    }

    // Saves the design as the canvas's command does; the "保存成功!" box taken.
    void Save()
    {
        boxes.clear();
        ASSERT_TRUE(view->OnSaveDesign());
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
        boxes.clear();
    }

    // "属性设置" on the control picked with the mouse: a container (tab control, group
    // box) by its frame, so that the press does not fall to a control inside it.
    void Properties(const QString &name)
    {
        QWidget *control = Control(*view, name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        if (GetControlTypeCode(control) != CONTROL_TABCTRL && GetControlTypeCode(control) != CONTROL_GROUPBOX) {
            ASSERT_NO_FATAL_FAILURE(OpenProperties(*view, name));
            return;
        }
        const QRect rect = view->CanvasRect(control);
        Click(*view, QPoint(rect.left() + 1, rect.center().y()));
        ASSERT_EQ(view->Selected.data(), control);
        view->OnCommand(ID_CONTROL_PROPERTIES);
    }

    // "属性设置" on the control, its dialog of class D run by `user`.
    template <class D>
    void WithDialog(const QString &name, std::function<void(D &)> user)
    {
        WhenModal<D> modal(std::move(user));
        ASSERT_NO_FATAL_FAILURE(Properties(name));
        EXPECT_EQ(modal.Met(), 1) << qPrintable(name);
    }

    // "属性设置" on the control, its dialog of class D grabbed to the PNG `png` and
    // confirmed as it opened.
    template <class D>
    void ConfirmUnchanged(const QString &name, const char *png)
    {
        WithDialog<D>(name, [&](D &dialog) {
            grabToPng(&dialog, Png(png));
            dialog.OkButton()->click();
        });
    }

    // The saved panel as it runs.
    std::unique_ptr<CMyLog> RunPanel()
    {
        auto panel = std::make_unique<CMyLog>();
        panel->SetNodeID(kNode);
        EXPECT_TRUE(panel->LoadPanel());
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }

    template <class T>
    static T *Running(const CMyLog &panel, const QString &name)
    {
        for (const KeyValueItem &item : panel.Controls)
            if (item.Name == name)
                return dynamic_cast<T *>(item.Value.data());
        return nullptr;
    }

    QString Scalar(const QString &sql)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(sql, &rows)) << qPrintable(sql);
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().begin().value();
    }

    CDlgView *view = nullptr;
    QByteArray originalBytes;
    std::unique_ptr<CDlgFile> stored;
};

} // namespace vesk::test
