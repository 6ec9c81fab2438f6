/*
 * Sets up a database-backed panel fixture for the icon board. SetUp creates table 设备 with three
 * devices whose STATE values are run, stop and idle, and writes one solid-colour icon per state
 * into the folder's Res directory. BoardPanel builds a panel design with the board control "设备图",
 * its design slots preset, plus three named controls beside it. OpenBoardPanel stores that design
 * under one model node and loads and shows it in a CMyLog host. The static helpers then find
 * controls by name and read the board's button captions.
 */
#pragma once

// The icon board in a real panel on both engines: a fixture table of devices
// whose states choose the icons written to "Res", and the panel with the board
// and three edit fields beside it.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/edit_ch.h"
#include "controls/icon_view.h"
#include "controls/img_button.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "core/icon_file.h"
#include "core/xml_doc.h"
#include "platform/file_dialog.h"
#include "platform/window_message.h"
#include "rights/session_info.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace vesk::test {

// OpenBoardPanel deletes this node's model row before storing, so one test can open the panel
// several times, for example once per case in a loop.
inline constexpr int kBoardPanelNode = 401;

// The three colours differ from each other, so counting one colour's pixels on a button shows
// which state icon that button holds.
inline const QColor kRunColour(0, 160, 0);
inline const QColor kStopColour(200, 0, 0);
inline const QColor kIdleColour(0, 0, 200);

// Joins the item strings with no separator and wraps them in Contents tags; an empty list gives
// "<Contents></Contents>".
inline QString List(const QStringList &items)
{
    return QStringLiteral("<Contents>") + items.join(QString()) + QStringLiteral("</Contents>");
}

class IconBoardTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        // The later steps need the database and folder from the base setup, so a failed or skipped
        // base stops here.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        UseSoftPrecision(2);
        exec(QStringLiteral("create table 设备(ID int primary key, NAME varchar(30), STATE varchar(20), "
                            "TEMP numeric(6,2), POS varchar(20), KIND int)"));
        exec(QStringLiteral("insert into 设备 values(1, '一号泵', 'run', 36.5, '', 1)"));
        // The doubled quote stores the name O'Neil 阀, so the tests can check that a value holding
        // a quote is escaped.
        exec(QStringLiteral("insert into 设备 values(2, 'O''Neil 阀', 'stop', 20, '', 1)"));
        exec(QStringLiteral("insert into 设备 values(3, '三号泵', 'idle', 18.25, '', 2)"));
        // The Res directory must exist before WriteIcon, because opening a file for writing does
        // not create missing directories.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Res")));
        WriteIcon(QStringLiteral("Res/run.ico"), kRunColour);
        WriteIcon(QStringLiteral("Res/stop.ico"), kStopColour);
        WriteIcon(QStringLiteral("Res/idle.ico"), kIdleColour);
    }

    void WriteIcon(const QString &relative, const QColor &colour)
    {
        QFile file(folder.file(relative));
        // An ASSERT failure here returns only from WriteIcon, not from SetUp, which goes on to
        // write the next icon.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(IconBytes(colour));
    }

    // A panel with the board (300 x 250) and three edit fields beside it.
    std::unique_ptr<CDlgFile> BoardPanel(const std::function<void(CDlgFile &)> &design)
    {
        auto root = PanelDesign(QSize(520, 320), QStringLiteral("设备监控"));
        CDlgFile &board = AddControl(*root, 25, {10, 10, 300, 250}, QStringLiteral("设备图"));
        SetDesignI(board, 4, 0);  // no refresh
        SetDesignI(board, 5, 70); // cell
        SetDesignI(board, 6, 70);
        SetDesignI(board, 7, 10); // spacing
        SetDesignI(board, 8, 10);
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE,TEMP,POS from 设备 where Filter() order by ID"));
        SetDesignS(board, 2, QStringLiteral("?STATE.ico"));
        SetDesignS(board, 6, QStringLiteral("?NAME: ?TEMP度"));
        SetDesignS(board, 7, QStringLiteral("NAME"));
        SetDesignS(board, 8, QStringLiteral("32*32"));
        SetDesignS(board, 9, QStringLiteral("POS"));
        SetDesignS(board, 10, QStringLiteral("设备"));
        SetDesignS(board, 11, QStringLiteral("ID"));
        AddControl(*root, 3, {330, 10, 150, 22}, QStringLiteral("运行设备"));
        AddControl(*root, 3, {330, 40, 150, 22}, QStringLiteral("停止设备"));
        AddControl(*root, 3, {330, 70, 150, 22}, QStringLiteral("关键字"));
        // The caller's callback runs after the defaults, so it can override any slot set above.
        design(board);
        return root;
    }

    std::unique_ptr<CMyLog> OpenBoardPanel(const std::function<void(CDlgFile &)> &design = [](CDlgFile &) {})
    {
        exec(QStringLiteral("delete from model where ID=%1").arg(kBoardPanelNode));
        const auto root = BoardPanel(design);
        StorePanel(db, ModelNodeRow{kBoardPanelNode, 0, QStringLiteral("设备监控"), 2, 1}, root.get());
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(kBoardPanelNode);
        EXPECT_TRUE(host->LoadPanel());
        host->show();
        // Lets queued events run before the caller inspects the board and its buttons.
        QCoreApplication::processEvents();
        return host;
    }

    static CIconView *Board(QWidget *window)
    {
        return PanelRecordDriver::Find<CIconView>(window, QStringLiteral("设备图"));
    }
    static CEditCh *Edit(QWidget *window, const QString &name)
    {
        return PanelRecordDriver::Find<CEditCh>(window, name);
    }

    static QStringList Captions(const CIconView &board)
    {
        // Captions come back in the board's icon order, so comparisons follow the query's "order
        // by ID".
        QStringList captions;
        for (const CImgButton *button : board.Icons())
            captions << button->text();
        return captions;
    }
};

} // namespace vesk::test
