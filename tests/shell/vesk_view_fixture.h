/*
 * Builds a FrameTest fixture for the main view. Each test gets a database opened from the
 * fixture's path, a login runner whose answer and admin flag the test controls, and a panel dialog
 * runner that records each request instead of showing it. Tests fill the model and Navigate tables
 * with node and storeNavigate, then call createRecordingFrame, whose first update runs the login.
 * The helpers then look up node buttons and navigation widgets on the view held by the frame's
 * splitter. RecordingFrame stops WM_BTNPRESSED before CMainFrame sees it, so a press only records
 * its sender and node ID.
 */
#pragma once

// The main view on a logged-in frame: the model and the navigation panels stored
// in the frame's database, the login and panel dialogs answered, the nodes a
// press asks the frame to open noted.
#include "frame_fixture.h"
#include "node_list_fixture.h"

#include "support/grab_png.h"
#include "../data/database_fixture.h"
#include "platform/control_id.h"
#include "platform/file_dialog.h"

#include "core/dlg_file.h"
#include "core/login_state.h"
#include "core/icon_file.h"
#include "core/registered_messages.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "platform/window_message.h"
#include "shell/app_settings.h"
#include "shell/icon_button.h"
#include "shell/login_runner.h"
#include "shell/modify_par.h"
#include "shell/resource_ids.h"
#include "shell/open_node_request.h"
#include "shell/panel_designer_entry.h"
#include "shell/report_designer_entry.h"
#include "shell/panel_dialog.h"
#include "shell/static_btn.h"
#include "shell/static_ch.h"
#include "shell/trans_static.h"
#include "shell/transparent_static.h"
#include "shell/vesk_app.h"
#include "shell/vesk_view.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>

// The main frame with WM_BTNPRESSED noted: which nodes were asked to open, by whom.
class RecordingFrame : public CMainFrame {
public:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_BTNPRESSED) {
            // Only the sender and the node ID are copied out of the request. Returning here keeps
            // CMainFrame from acting on the press.
            const auto *request = reinterpret_cast<const OpenNodeRequest *>(lParam);
            opened.append({request->SendingWindow, request->NodeID});
            return 0;
        }
        return CMainFrame::OnMessage(msg, wParam, lParam);
    }
    QList<QPair<QWidget *, int>> opened;
};

inline QByteArray PictureBytes(const QColor &colour)
{
    QImage image(96, 64, QImage::Format_ARGB32);
    image.fill(colour);
    // The white 30 x 30 square at (10,10) keeps the picture from being one flat colour.
    QPainter(&image).fillRect(10, 10, 30, 30, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline std::unique_ptr<CDlgFile> Widget(int kind, QRect rect, int page, const QString &name, const QString &caption = {})
{
    auto child = std::make_unique<CDlgFile>();
    child->ControlKind = kind;
    child->Left = rect.left();
    child->Top = rect.top();
    child->Width = rect.width();
    child->Height = rect.height();
    child->Page = page;
    child->Name = name;
    child->Caption = caption;
    child->Font.SetHeight(-14);
    return child;
}

class VeskViewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // If the base fixture failed fatally, nothing below is registered or opened.
        if (HasFatalFailure())
            return;
        RegisterVeskView();
        SetApplicationCaption(QString());
        // The runner receives the view. It counts the login, copies admin into the frame that owns
        // the view, and returns loginAnswer as the login's result, so setting loginAnswer before
        // createRecordingFrame decides whether the program quits.
        RegisterLoginRunner([this](QWidget *view) {
            ++logins;
            if (auto *f = dynamic_cast<CMainFrame *>(view->window()))
                f->AdminFlag = admin;
            return loginAnswer;
        });
        VESK_DB_ASSERT(db, Open(FileConnectionString(databasePath)));
        RegisterPanelDialogRunner([this](QWidget *parent, const PanelDialogRequest &request) {
            dialogs.append({parent, request});
        });
    }

    void TearDown() override
    {
        // The frame is destroyed first, while the database and the runners still exist. The
        // CVeskView class name is then mapped back to a PlaceholderView factory, so frames built
        // later no longer create the real view.
        frame.reset();
        db.Close();
        RegisterLoginRunner(nullptr);
        RegisterPanelDialogRunner(nullptr);
        RegisterViewClass(ViewClass{QStringLiteral("CVeskView"), [](QWidget *parent, const ViewCreateContext &c) -> QWidget * {
                                        return new PlaceholderView(PlaceholderView::Role::Navigation, c.CurrentFrame, parent);
                                    }});
        FrameTest::TearDown();
    }

    void exec(const QString &sql) { VESK_DB_ASSERT(db, Execute(sql)); }

    void node(int id, int parent, int type, const QString &name)
    {
        exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) values(%1,%2,%3,'%4')")
                 .arg(id).arg(parent).arg(type).arg(name));
    }

    void storeNavigate(const CDlgFile &design, const QString &name = QStringLiteral("总导航"))
    {
        CADORecordset rs(db);
        // The where 1=2 query opens the Navigate columns with no rows, which gives AddNew a row to
        // fill.
        VESK_DB_ASSERT(rs, OpenQuery("select * from Navigate where 1=2"));
        VESK_DB_ASSERT(rs, AddNew());
        VESK_DB_ASSERT(rs, SetFieldString("NavigateName", name));
        VESK_DB_ASSERT(rs, SetFieldObject(&design, "Navigate"));
        VESK_DB_ASSERT(rs, Update());
    }

    // A panel of 600 x 300 on page 1: a title on every page, a label and a linked
    // picture on page 1, a picture on page 2, and the two page buttons.
    void storeStandardPanel()
    {
        CDlgFile design;
        design.Width = 600;
        design.Height = 300;
        design.Page = 1;
        // Kinds 1, 9 and 12 come back as shell::CStaticCh, CTransparentStatic and CIconButton, and
        // page -1 shows on every page. A picture's caption ends in its target node, so the caption
        // ending in -12 targets node 12.
        design.AddChild(Widget(1, {20, 10, 300, 30}, -1, QStringLiteral("欢迎使用")));
        design.AddChild(Widget(1, {20, 60, 200, 24}, 1, QStringLiteral("第一页的说明"), QStringLiteral("客户")));
        auto picture = Widget(9, {20, 100, 160, 110}, 1, QStringLiteral("客户资料"), QStringLiteral("客户资料-12"));
        picture->Data1 = PictureBytes(QColor(0x42, 0x85, 0xF4));
        picture->Str4 = QStringLiteral("打开客户资料");
        design.AddChild(std::move(picture));
        auto second = Widget(9, {220, 100, 160, 110}, 2, QStringLiteral("订单"), QStringLiteral("订单-13"));
        second->Data1 = PictureBytes(QColor(0xE5, 0x39, 0x35));
        design.AddChild(std::move(second));
        auto first = Widget(12, {420, 100, 120, 40}, 1, QStringLiteral("客户"), QStringLiteral("第一页"));
        first->Int6 = 0;
        first->Data1 = IconToIcoBytes(QIcon(QPixmap::fromImage(QImage::fromData(PictureBytes(Qt::darkGreen)))));
        design.AddChild(std::move(first));
        design.AddChild(Widget(12, {420, 150, 120, 40}, 2, QStringLiteral("订单"), QStringLiteral("第二页")));
        storeNavigate(design);
    }

    RecordingFrame &createRecordingFrame()
    {
        auto *f = new RecordingFrame;
        // The fixture owns the frame before LoadFrame is called, so TearDown destroys it even if
        // loading fails. processEvents runs whatever loading and showing posted before the caller
        // inspects the view.
        frame.reset(f);
        EXPECT_TRUE(f->LoadFrame());
        f->InitialUpdateFrame();
        f->resize(1100, 600);
        f->show();
        QCoreApplication::processEvents();
        return *f;
    }

    RecordingFrame &recording() { return static_cast<RecordingFrame &>(*frame); }
    CVeskView *view() { return dynamic_cast<CVeskView *>(frame->Splitter()->GetView()); }

    CStaticBtn *button(int nodeId)
    {
        for (const auto &b : view()->NodeButtons())
            if (b && b->NodeID == nodeId && b != view()->NodeButtons().value(0))
                return b;
        return nullptr;
    }

    template <typename T>
    QList<T *> widgetsOf()
    {
        QList<T *> out;
        for (const auto &w : view()->NavigationWidgets())
            if (auto *t = dynamic_cast<T *>(w.data()))
                out << t;
        return out;
    }

    QList<int> ids(const QString &sql)
    {
        QList<int> out;
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        // Only column 0 of each row is read, as an int. A query that fails to open records a
        // failed expectation and returns an empty list.
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            out << rs.GetFieldTextAt(0, 0, 0).toInt();
        return out;
    }

    CADOConnection db;
    // The panel dialogs run, with the window they run over.
    QList<QPair<QWidget *, PanelDialogRequest>> dialogs;
    int admin = 1;
    int loginAnswer = platform::IDOK;
    int logins = 0;
};
