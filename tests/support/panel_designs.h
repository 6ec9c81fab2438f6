#pragma once

// Designed panels for tests: design records built as the designer builds them, and
// written into a system database (SQLite or PostgreSQL) through the program's own
// records: the model row and the archived design through the recordset, and the
// group's rights row. Tests of the engine, the controls, the grid and the designer
// open real stored designs with them.
#include "core/dlg_file.h"
#include "core/icon_file.h"
#include "core/object_encoding.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vesk::test {

// The design record of one control: kind, rectangle in its parent (pixels), name
// (S0) and caption (S1).
inline std::unique_ptr<CDlgFile> ControlDesign(int kind, const QRect &rect, const QString &name,
                                               const QString &caption = QString())
{
    auto record = std::make_unique<CDlgFile>();
    record->ControlKind = kind;
    record->Left = rect.left();
    record->Top = rect.top();
    record->Width = rect.width();
    record->Height = rect.height();
    record->Name = name;
    record->Caption = caption;
    return record;
}

// The root record of a panel as the designer writes it: kind -1, its window size (the
// height counts the caption bar), its name (S0, "Dlg0" unless named), its caption
// (S1) and its node type I4 (the model row's type: 2 unless given).
inline std::unique_ptr<CDlgFile> PanelDesign(const QSize &size, const QString &caption,
                                             const QString &name = QStringLiteral("Dlg0"), int panelType = 2)
{
    auto root = ControlDesign(-1, QRect(QPoint(0, 0), size), name, caption);
    root->Page = panelType;
    return root;
}

// Adds a child record to a panel or container and returns it for further settings.
inline CDlgFile &AddControl(CDlgFile &parent, int kind, const QRect &rect, const QString &name,
                            const QString &caption = QString())
{
    auto child = ControlDesign(kind, rect, name, caption);
    CDlgFile &added = *child;
    parent.AddChild(std::move(child));
    return added;
}

// The bytes of a 32 x 32 ".ico" picture of one colour with a white square, as a
// button's design carries its icon.
inline QByteArray IconBytes(const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter(&image).fillRect(8, 8, 16, 16, Qt::white);
    return IconToIcoBytes(QIcon(QPixmap::fromImage(image)));
}

// Gives a record a value of its own in each of the slots: integers 5 to 18,
// strings 1 to 35 and trailing integers 1 to 6 in the lists (the rest stay as they
// are), so that a slot lost or moved on the way shows. `tag` tells records apart.
inline void FillSlots(CDlgFile &record, int tag, const QList<int> &integers, const QList<int> &strings,
                      const QList<int> &trailing)
{
    for (int n : integers)
        record.Integer(n) = tag * 100 + n;
    for (int n : strings)
        record.String(n) = QStringLiteral("%1:S%2 '引号' <&>").arg(record.Name).arg(n);
    for (int n : trailing)
        record.Trailing(n) = -(tag * 10 + n);
}

inline QList<int> SlotRange(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}

// A font of its own: face, height, weight and colour, the parts a design carries.
inline void SetDesignFont(CDlgFile &record, const QString &face, int height, int weight, quint32 colour)
{
    record.Font.SetFaceNameStr(face);
    record.Font.SetHeight(height);
    record.Font.SetWeight(weight);
    record.Font.TextColor = colour;
}

// A panel with a control of every kind the designer places, each with every slot its
// kind keeps filled (names, captions and the kind-specific integers, strings and
// trailing integers, the fonts of the kinds that keep one, a button's icon), and the
// containers nested: a group box with three controls, a tab control of two pages
// (the second holding a group box of its own). The root has every panel slot filled.
inline std::unique_ptr<CDlgFile> AllKindsPanel()
{
    auto root = PanelDesign(QSize(900, 700), QStringLiteral("全部控件"), QStringLiteral("全部"), 2);
    FillSlots(*root, 1, {6, 7}, SlotRange(3, 14), SlotRange(1, 5));
    const auto add = [](CDlgFile &parent, int kind, const QRect &rect, const QString &name) -> CDlgFile & {
        CDlgFile &record = AddControl(parent, kind, rect, name, name + QStringLiteral("标题"));
        switch (kind) {
        case 1: FillSlots(record, kind, SlotRange(5, 8), SlotRange(2, 5), SlotRange(1, 4)); break;
        case 2: FillSlots(record, kind, {5}, {2}, {}); break;
        case 3: FillSlots(record, kind, SlotRange(5, 10), SlotRange(2, 9), {1, 2}); break;
        case 4: FillSlots(record, kind, {5}, {}, {1}); break;
        case 5: FillSlots(record, kind, SlotRange(5, 7), SlotRange(2, 5), {}); break;
        case 6: FillSlots(record, kind, {5, 6}, SlotRange(2, 4), {1, 2}); break;
        case 7: FillSlots(record, kind, {5, 6}, {2}, {1}); break;
        case 8: FillSlots(record, kind, SlotRange(5, 10), SlotRange(2, 33), SlotRange(1, 6)); break;
        case 9: FillSlots(record, kind, {}, {}, {2}); break;
        case 11: FillSlots(record, kind, {5}, {2, 3}, {}); break;
        case 12: FillSlots(record, kind, SlotRange(5, 7), SlotRange(2, 9), {}); break;
        case 15: FillSlots(record, kind, SlotRange(5, 11), SlotRange(2, 8), {}); break;
        case 20: FillSlots(record, kind, {5}, {2}, {}); break;
        case 21: FillSlots(record, kind, {}, SlotRange(2, 13), {}); break;
        case 22: FillSlots(record, kind, {}, {2, 3}, {1, 2, 3}); break;
        case 24: FillSlots(record, kind, {}, SlotRange(2, 4), {}); break;
        case 25: FillSlots(record, kind, SlotRange(5, 9), SlotRange(2, 14), {1}); break;
        case 26: FillSlots(record, kind, {}, {2, 3}, {1}); break;
        default: break;
        }
        // Captions only where the kind keeps string 2.
        if (kind == 4 || kind == 9 || kind == 10 || kind == 13)
            record.Caption.clear();
        if (kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 11 || kind == 12)
            SetDesignFont(record, QStringLiteral("黑体"), -10 - kind, 400 + 100 * (kind % 4), 0x00102030u * kind);
        return record;
    };
    add(*root, 1, {10, 10, 80, 22}, QStringLiteral("标签"));
    CDlgFile &box = add(*root, 2, {10, 40, 300, 160}, QStringLiteral("分组"));
    add(box, 3, {10, 20, 120, 22}, QStringLiteral("姓名"));
    add(box, 5, {10, 50, 120, 22}, QStringLiteral("已婚"));
    add(box, 11, {10, 80, 120, 22}, QStringLiteral("男"));
    add(*root, 4, {320, 40, 200, 60}, QStringLiteral("备注"));
    add(*root, 6, {320, 110, 160, 22}, QStringLiteral("类别"));
    add(*root, 7, {320, 140, 160, 22}, QStringLiteral("日期"));
    add(*root, 8, {10, 210, 510, 120}, QStringLiteral("明细"));
    add(*root, 9, {540, 10, 120, 90}, QStringLiteral("照片"));
    add(*root, 10, {540, 110, 120, 22}, QStringLiteral("附件"));
    CDlgFile &button = add(*root, 12, {540, 140, 90, 30}, QStringLiteral("保存"));
    button.Int8 = 0x71; // the hot key F2
    button.Data1 = IconBytes(QColor(0x2E, 0x7D, 0x32));
    CDlgFile &tabs = add(*root, 13, {10, 340, 510, 200}, QStringLiteral("选项卡"));
    CDlgFile &first = AddControl(tabs, 14, {}, QStringLiteral("基本"), QStringLiteral("TAG1"));
    add(first, 20, {10, 10, 150, 80}, QStringLiteral("多选"));
    add(first, 21, {170, 10, 150, 120}, QStringLiteral("树"));
    CDlgFile &second = AddControl(tabs, 14, {}, QStringLiteral("其他"), QStringLiteral("TAG2"));
    CDlgFile &inner = add(second, 2, {5, 5, 300, 120}, QStringLiteral("内框"));
    add(inner, 22, {10, 20, 200, 80}, QStringLiteral("采集"));
    add(*root, 15, {540, 190, 300, 150}, QStringLiteral("图表"));
    add(*root, 24, {540, 350, 300, 150}, QStringLiteral("地图"));
    add(*root, 25, {10, 550, 300, 120}, QStringLiteral("图标"));
    add(*root, 26, {320, 550, 300, 120}, QStringLiteral("网页"));
    return root;
}

// A model node row: ID, parent, name, type (2 panel, 3 inner panel, 5 panel without
// rights) and show type (0 tab, else dialog).
struct ModelNodeRow {
    int ID = 0;
    int ParentID = 0;
    QString NodeName;
    int NodeType = 2;
    int ShowType = 0;
};

// Writes the node row; `setDesign` fills ShowObject (or leaves it empty).
inline void StoreModelRow(CADOConnection &db, const ModelNodeRow &node,
                          const std::function<bool(CADORecordset &)> &setDesign)
{
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from model where 1=2"))) << qPrintable(rs.GetLastErrorText());
    ASSERT_TRUE(rs.AddNew() && rs.SetFieldInt(QStringLiteral("ID"), node.ID)
                && rs.SetFieldInt(QStringLiteral("ParentID"), node.ParentID)
                && rs.SetFieldString(QStringLiteral("NodeName"), node.NodeName)
                && rs.SetFieldInt(QStringLiteral("NodeType"), node.NodeType)
                && rs.SetFieldInt(QStringLiteral("ShowType"), node.ShowType) && setDesign(rs) && rs.Update())
        << qPrintable(rs.GetLastErrorText());
}

// Writes the node with its design archived into ShowObject; a null design leaves
// ShowObject empty.
inline void StorePanel(CADOConnection &db, const ModelNodeRow &node, const CDlgFile *design)
{
    StoreModelRow(db, node, [design](CADORecordset &rs) {
        return !design || rs.SetFieldObject(design, QStringLiteral("ShowObject"));
    });
}

// Writes the node with whatever bytes stand for its design (a damaged design).
inline void StoreRawDesign(CADOConnection &db, const ModelNodeRow &node, const QByteArray &bytes)
{
    StoreModelRow(db, node, [&bytes](CADORecordset &rs) {
        return rs.SetFieldBytes(QStringLiteral("ShowObject"), bytes.constData(), bytes.size());
    });
}

// A group's rights for a node (a UserFuction row); the administrators' group "00"
// unless named.
struct NodeRightsRow {
    int ID = 0;
    int ParentID = 0;
    QString NodeName;
    int NodeType = 2;
    int NodeShow = 1;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString CtrlSet;
    QString GroupName = QStringLiteral("管理员组");
    QString GroupLevel = QStringLiteral("00");
};

inline void StoreNodeRights(CADOConnection &db, const NodeRightsRow &row)
{
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from UserFuction where 1=2"))) << qPrintable(rs.GetLastErrorText());
    ASSERT_TRUE(rs.AddNew() && rs.SetFieldInt(QStringLiteral("ID"), row.ID)
                && rs.SetFieldInt(QStringLiteral("ParentID"), row.ParentID)
                && rs.SetFieldString(QStringLiteral("NodeName"), row.NodeName)
                && rs.SetFieldInt(QStringLiteral("NodeType"), row.NodeType)
                && rs.SetFieldString(QStringLiteral("GroupName"), row.GroupName)
                && rs.SetFieldString(QStringLiteral("GroupLevel"), row.GroupLevel)
                && rs.SetFieldInt(QStringLiteral("NodeShow"), row.NodeShow)
                && rs.SetFieldInt(QStringLiteral("ReadOnly"), row.ReadOnly)
                && rs.SetFieldInt(QStringLiteral("NoAdd"), row.NoAdd)
                && rs.SetFieldInt(QStringLiteral("Nodelete"), row.NoDelete)
                && (row.CtrlSet.isEmpty() || rs.SetFieldString(QStringLiteral("CtrlSet"), row.CtrlSet)) && rs.Update())
        << qPrintable(rs.GetLastErrorText());
}

} // namespace vesk::test
