#pragma once

// The panel designer on a system database of each engine: designs stored through
// the program's own records, opened in the designer's frame on the local executor
// (or from the main frame's node diagram), and read back from the model table.
#include "../runtime/panel_engine_fixture.h"

#include "designer/designer_commands.h"
#include "designer/dlg_frame.h"
#include "designer/dlg_view.h"
#include "designer/panel_designer.h"

#include "controls/register_controls.h"
#include "grid/grid_design.h"

#include "core/object_encoding.h"
#include "data/ado_recordset.h"
#include "platform/font_faces.h"
#include "shell/panel_designer_entry.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace vesk::test {

// Acts once on each modal dialog of class D that runs while it lives: the user's
// part in a test (ticking fields, choosing a grid, pressing OK).
template <class D>
class WhenModal {
public:
    explicit WhenModal(std::function<void(D &)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<D *>(QApplication::activeModalWidget());
            if (!dialog || seen_.contains(dialog))
                return;
            seen_.append(dialog);
            act_(*dialog);
        });
        timer_.start(5);
    }
    int Met() const { return int(seen_.size()); }

private:
    std::function<void(D &)> act_;
    QList<QPointer<D>> seen_;
    QTimer timer_;
};

// The texts of a drop-down's entries, in order.
inline QStringList Entries(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The user's mouse on the designer's canvas: a press and release of the left
// button at a canvas point, dragged to another on the way.
inline void DragOnCanvas(CDlgView &view, const QPoint &from, const QPoint &to)
{
    view.ensureVisible(from.x(), from.y());
    QWidget *overlay = view.Overlay();
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(overlay, (from + to) / 2);
    QTest::mouseMove(overlay, to);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, to);
}

// The registered control named so on the canvas.
inline QWidget *CanvasControl(const CDlgView &view, const QString &name)
{
    for (const KeyValueItem &item : view.Controls)
        if (item.Name == name)
            return item.Value;
    return nullptr;
}

// The entry of a drop-down with that text chosen, as the user picks it.
inline void ChooseEntry(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    combo->setCurrentIndex(index);
}

// A field import document as the field-input dialog returns it: the layout mode,
// the columns, captions or not, the fields with their ADO types.
inline QString FieldDocument(int lead, int columns, int captions, const QList<QPair<QString, int>> &fields,
                             int rows = 0)
{
    QString items;
    for (const auto &[name, type] : fields)
        items += QStringLiteral("<FIELD TYPE=\"%1\">%2</FIELD>").arg(type).arg(name);
    return QStringLiteral("<Contents><LEAD>%1</LEAD><ROWCNT>%2</ROWCNT><COLCNT>%3</COLCNT><GETCAP>%4</GETCAP>"
                          "<CAPWID>60</CAPWID><CAPHGT>25</CAPHGT><CTRLWID>100</CTRLWID><CTRLHGT>25</CTRLHGT>"
                          "<HSIZE>10</HSIZE><VSIZE>10</VSIZE><ITEM>%5</ITEM></Contents>")
        .arg(lead)
        .arg(rows)
        .arg(columns)
        .arg(captions)
        .arg(items);
}

class DesignerTest : public LocalPanelTest {
protected:
    // The canvas shows the controls of every built kind, as the program has them.
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        platform::installFaceSubstitutions();
        RegisterControls();
        RegisterGridControl();
    }

    void TearDown() override
    {
        // Designers left open (also those a node button opened) go without their
        // question.
        // Deleting one takes its controls' own top-level windows (title tips) with it,
        // so the designers are picked out first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<CDlgFrame>> designers;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *designer = dynamic_cast<CDlgFrame *>(window))
                designers.append(designer);
        for (const QPointer<CDlgFrame> &designer : designers) {
            if (!designer)
                continue;
            designer->GetActiveView()->Modified = 0;
            delete designer.data();
        }
        RegisterPanelDesignerOpener(nullptr);
        LocalPanelTest::TearDown();
    }

    // The designer on a node as the node diagram opens it.
    CDlgFrame *Open(int nodeId, int nodeType = 2, int parentNodeId = 0, int parentNodeType = 0)
    {
        CDlgFrame *frame = OpenDlgFrame(PanelDesignerRequest{nodeId, nodeType, parentNodeId, parentNodeType});
        QCoreApplication::processEvents();
        return frame;
    }

    // Stores a design under a node of the design's own type (I4 of its root).
    void Store(int nodeId, const CDlgFile &design, int showType = 0)
    {
        StorePanel(db, ModelNodeRow{nodeId, 0, QStringLiteral("节点%1").arg(nodeId), design.Page, showType}, &design);
    }

    // The bytes stored in the node's ShowObject.
    QByteArray StoredBytes(int nodeId)
    {
        CADORecordset rs(db);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=%1").arg(nodeId)))
            << qPrintable(rs.GetLastErrorText());
        EXPECT_TRUE(rs.ReadFieldToFile(QStringLiteral("ShowObject"), buffer)) << qPrintable(rs.GetLastErrorText());
        return bytes;
    }

    std::unique_ptr<CDlgFile> StoredDesign(int nodeId)
    {
        return ObjectCast<CDlgFile>(BytesToObject(StoredBytes(nodeId)));
    }

    // A column of the node's model row as text.
    QString ModelText(int nodeId, const QString &column)
    {
        CADORecordset rs(db);
        QString value;
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from model where ID=%2").arg(column).arg(nodeId)));
        EXPECT_TRUE(rs.GetFieldString(column, value));
        return value;
    }

    static QWidget *Control(const CDlgView &view, const QString &name) { return CanvasControl(view, name); }
    static void Drag(CDlgView &view, const QPoint &from, const QPoint &to) { DragOnCanvas(view, from, to); }
    static void Click(CDlgView &view, const QPoint &at) { DragOnCanvas(view, at, at); }

    // Every request from here on noted (and failed where the test says) on its way
    // to the local executor.
    std::shared_ptr<RecordingExecutor> RecordRequests()
    {
        auto recording = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(recording);
        return recording;
    }

    // "属性设置" on a control picked on the canvas with the mouse.
    static void OpenProperties(CDlgView &view, const QString &name)
    {
        QWidget *control = Control(view, name);
        ASSERT_NE(control, nullptr) << qPrintable(name);
        // The press that picks the control tracks it, which marks the design
        // changed; what the dialog marks is looked at without it.
        const int modified = view.Modified;
        Click(view, view.CanvasRect(control).center());
        ASSERT_EQ(view.Selected.data(), control);
        view.Modified = modified;
        view.OnCommand(ID_CONTROL_PROPERTIES);
    }

    // A PNG's name with the engine under test.
    QString Png(const char *name) const
    {
        return QStringLiteral("%1-%2").arg(QString::fromUtf8(name), onPostgres() ? "pg" : "sqlite");
    }

    static void Choose(QComboBox *combo, const QString &text) { ChooseEntry(combo, text); }
};

// The customer panel stored and open on the canvas.
class CustomerCanvasTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
        view = Open(kCustomerNode)->GetActiveView();
        ASSERT_NE(view, nullptr);
    }

    CDlgView *view = nullptr;
};

} // namespace vesk::test
