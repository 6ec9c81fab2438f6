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

// The root record of a panel: kind 0, its window size (the height counts the caption
// bar), its name (S0, "Dlg0" unless named) and its caption (S1); panel type I4.
inline std::unique_ptr<CDlgFile> PanelDesign(const QSize &size, const QString &caption,
                                             const QString &name = QStringLiteral("Dlg0"), int panelType = 0)
{
    auto root = ControlDesign(0, QRect(QPoint(0, 0), size), name, caption);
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
