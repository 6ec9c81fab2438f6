#pragma once

// The user dialogs and the per-control rights editor on each engine: the panel
// engine's fixture with two groups besides the administrators' ("01" 销售组 with
// the clerk, "02" 财务组), and a driver for the modal dialogs they run.
#include "../runtime/panel_engine_fixture.h"

#include "core/md5_digest.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace vesk::test {

// Acts once on each modal dialog of the class that runs while it lives.
template <class Dialog>
class ModalDialogs {
public:
    explicit ModalDialogs(std::function<void(Dialog &)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || seen_.contains(dialog))
                return;
            seen_.append(dialog);
            ++count;
            act_(*dialog);
        });
        timer_.start(5);
    }
    int count = 0;

private:
    std::function<void(Dialog &)> act_;
    QList<QPointer<Dialog>> seen_;
    QTimer timer_;
};

class RightsTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                            "values('销售组','01','0',0)\r\ngo\r\n"
                            "insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                            "values('财务组','02','0',0)\r\ngo\r\n"
                            "insert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')")
                 .arg(Md5HexOfString(QStringLiteral("old"))));
    }

    // One value of the database, as its owner reads it.
    QString scalar(const QString &sql)
    {
        CADORecordset rs(db);
        if (!rs.OpenQuery(sql))
            return rs.GetLastErrorText();
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
    }
};

} // namespace vesk::test
