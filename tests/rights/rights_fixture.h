#pragma once

// The user dialogs and the per-control rights editor on each engine: the panel
// engine's fixture with two groups besides the administrators' ("01" 销售组 with
// the clerk, "02" 财务组), and a driver for the modal dialogs they run.
#include "../runtime/panel_engine_fixture.h"

#include "core/md5_digest.h"
#include "modal_dialogs.h"


namespace vesk::test {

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
