/*
 * Rights-management tests run on a fixture that makes an administrator the current session and, on
 * PostgreSQL, retypes the group-code columns to one collation. Helpers add model nodes, groups and
 * populated groups through exec. They open the CPowerManage dialog shown, select its group and
 * node tree items, click its buttons by control id and read stored columns back. The macro
 * registers the suite for each engine plus one extra PostgreSQL instantiation with the
 * IcuCollation prefix, which icuCollation detects to choose "zh-x-icu" over "C". open must run
 * before the helpers that reach into dialog, since they dereference it.
 */
#pragma once

// The rights management on each engine, and on PostgreSQL once more with the
// group-code columns under an ICU collation ("zh-x-icu", pinyin order) instead
// of "C": group codes must come out the same whatever the collation says.
#include "rights_fixture.h"

#include "core/result_rows.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "core/sql_literal.h"
#include "platform/control_id.h"
#include "rights/power_manage.h"
#include "rights/user_modify.h"
#include "shell/tree_ctr.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <string>

namespace vesk::test {

class PowerManageTest : public RightsTest {
protected:
    void SetUp() override
    {
        RightsTest::SetUp();
        // Stops when the base set-up failed or skipped the test, so no session or schema change is
        // made without a usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The administrator who opens the dialog.
        SessionInfo administrator;
        administrator.Token = 7;
        administrator.UserName = QStringLiteral("管理员");
        administrator.GroupLevel = QStringLiteral("00");
        administrator.ParentLevel = QStringLiteral("0");
        administrator.MayDesign = 1;
        SetCurrentSession(administrator);
        // Only PostgreSQL has its collation changed; the other engines keep their columns as they
        // are.
        if (!onPostgres())
            return;
        const QString collation = icuCollation() ? QStringLiteral("zh-x-icu") : QStringLiteral("C");
        const struct {
            const char *table, *column;
        } codes[] = {{"UserOption", "GroupLevel"},
                     {"UserOption", "ParentLevel"},
                     {"UserList", "GroupLevel"},
                     {"UserFuction", "GroupLevel"}};
        // Each of the four group-code columns becomes varchar(50) under the collation; the name is
        // put in double quotes because "zh-x-icu" contains hyphens.
        for (const auto &c : codes)
            exec(QStringLiteral("alter table %1 alter column %2 type varchar(50) collate \"%3\"")
                     .arg(QLatin1String(c.table), QLatin1String(c.column), collation));
    }

    void TearDown() override
    {
        // Destroys the dialog before the base tear-down, while the database it read from still
        // exists.
        dialog.reset();
        RightsTest::TearDown();
    }

    static void SetBaseSet(const QString &key, const QString &value)
    {
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), key, value));
    }

    static bool icuCollation()
    {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        // rfind from position 0 matches only a prefix, so only suites instantiated under the
        // IcuCollation prefix choose the ICU collation.
        return suite.rfind("IcuCollation", 0) == 0;
    }

    // A model node as the designer stores it (no design needed for rights).
    void addNode(int id, int parentId, int type, const QString &name)
    {
        exec(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(%1,%2,%3,%4,0)")
                 .arg(id)
                 .arg(parentId)
                 .arg(SqlQuoted(name))
                 .arg(type));
    }

    void addGroup(const QString &code, const QString &parent, const QString &name)
    {
        // The codes go between plain quotes while the name goes through SqlQuoted, so a code must
        // not contain a quote.
        exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values(%1,'%2','%3',0)")
                 .arg(SqlQuoted(name), code, parent));
    }

    // A group with one user and one rights row.
    void addPopulatedGroup(const QString &code, const QString &parent)
    {
        addGroup(code, parent, QStringLiteral("组") + code);
        // For code "01" this adds user 用户01 in group 组01 and one rights row for node 1, "业务",
        // shown and writable.
        exec(QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values('用户%1','%1','')\r\ngo\r\n"
                            "insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,"
                            "ReadOnly,NoAdd,Nodelete) values(1,0,'业务',0,'组%1','%1',1,0,0,0)")
                 .arg(code));
    }

    // The dialog as the frame opens it, shown.
    CPowerManage &open()
    {
        dialog = std::make_unique<CPowerManage>();
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }

    QTreeWidgetItem *groupItem(const QString &code)
    {
        // Maps the code to the group's AutoID through the dialog's group list; nullptr when no
        // group has that code.
        for (const GroupItem &group : dialog->m_Groups) {
            if (group.GroupLevel == code)
                return dialog->GroupTreeItem(group.AutoID);
        }
        return nullptr;
    }

    void selectGroup(const QString &code)
    {
        QTreeWidgetItem *item = groupItem(code);
        ASSERT_NE(item, nullptr) << qPrintable(code);
        dialog->GroupTree()->setCurrentItem(item);
    }

    void selectNode(int id)
    {
        QTreeWidgetItem *item = dialog->NodeTreeItem(id);
        ASSERT_NE(item, nullptr) << id;
        dialog->NodeTree()->setCurrentItem(item);
    }

    void click(int id)
    {
        auto *button = platform::controlById<QAbstractButton>(dialog.get(), id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    // The values of one column of a query, in the query's order.
    QStringList column(const QString &sql)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(sql)) << qPrintable(rs.GetLastErrorText());
        QStringList values;
        // Ends at the last row, or at once when the query did not open, which gives an empty list.
        for (; rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            values << rs.GetFieldTextAt(0, 6, 1);
        return values;
    }

    // The group codes stored, sorted by their symbols' code points.
    QStringList storedCodes()
    {
        QStringList codes = column(QStringLiteral("select GroupLevel from UserOption"));
        // QString ordering compares UTF-16 code units and ignores the database collation, so codes
        // compare equal across engines and collations.
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    // The dialog's user-name prompt answered with the name.
    static std::function<void(CUserModify &)> typeName(const QString &name)
    {
        return [name](CUserModify &d) {
            platform::controlById<QLineEdit>(&d, CUserModify::IDC_NAME)->setText(name);
            d.OnOK();
            // When OnOK leaves the prompt open, reject closes it so the modal call returns and the
            // test goes on.
            if (d.isVisible())
                d.reject();
        };
    }

    std::unique_ptr<CPowerManage> dialog;
};

// Takes the suite name and adds a PostgreSQL-only instantiation whose parameter is named
// PostgresIcu.
#define VESK_POWER_MANAGE_SUITE(suite)                                                                    \
    VESK_DATABASE_TEST_SUITE(suite);                                                                      \
    INSTANTIATE_TEST_SUITE_P(IcuCollation, suite, ::testing::Values(platform::db::Engine::Postgres),      \
                             [](const auto &) { return std::string("PostgresIcu"); })

} // namespace vesk::test
