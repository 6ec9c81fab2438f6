// The field calculation editor on the customer panel's canvas and the script and
// SQL test it opens: result controls, built-in formulas, the checks of
// confirmation, and formulas run with "?" values put in as whole words, escaped
// for where they stand, on each engine's database.
#include "designer_fixture.h"
#include "../controls/control_test_support.h"

#include "support/grab_png.h"

#include "designer/editors/designer_list.h"
#include "designer/editors/field_cal.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/js_sql_test.h"

#include "core/xml_doc.h"
#include "support/event_wait.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

class CalculationEditorTest : public CustomerCanvasTest {
protected:
    std::unique_ptr<CFieldCal> Opened(const QString &result = QString(), int engine = -1)
    {
        auto dialog = std::make_unique<CFieldCal>();
        dialog->Canvas = view;
        dialog->Panel = view->Panel;
        dialog->Name = QStringLiteral("大写金额");
        dialog->Formula = QStringLiteral("?余额*2");
        dialog->Result = result;
        dialog->Engine = engine;
        dialog->show();
        return dialog;
    }

    // The test dialog on a statement, its values typed into the rows in order.
    static std::unique_ptr<CJSSQL> Tested(const QString &engine, const QString &statement)
    {
        auto dialog = std::make_unique<CJSSQL>();
        dialog->Engine = engine;
        dialog->Statement = statement;
        dialog->show();
        // Values reach their rows when the value edit loses the focus.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), vesk::test::kPatienceMs));
        return dialog;
    }
    static void Type(CJSSQL &dialog, int row, const QString &value)
    {
        dialog.Params->SetSelectionMark(row);
        dialog.ValueEdit->setFocus();
        dialog.ValueEdit->setText(QString());
        TypeText(dialog.ValueEdit, value);
        dialog.RunButton->setFocus(); // leaving the value edit hands it to the row
    }

};

TEST_P(CalculationEditorTest, ResultControlsFormulasAndTheChecksOfConfirmation)
{
    auto dialog = Opened(QStringLiteral("备注"), 2);
    ASSERT_EQ(dialog->Results->count(), view->Controls.GetSize() + 1);
    EXPECT_EQ(dialog->Results->itemText(0), QStringLiteral("客户面板"));
    EXPECT_EQ(dialog->Results->currentText(), QStringLiteral("备注"));
    EXPECT_EQ(dialog->Engines->currentIndex(), 2);
    EXPECT_EQ(dialog->FormulaEdit->toPlainText(), QStringLiteral("?余额*2"));
    ASSERT_EQ(dialog->Formulas->count(), 12);

    // "<<" without a built-in formula chosen changes nothing; with one it replaces
    // the whole formula, whose description shows beneath the list.
    dialog->TakeButton->click();
    EXPECT_EQ(dialog->FormulaEdit->toPlainText(), QStringLiteral("?余额*2"));
    dialog->Formulas->setCurrentRow(7);
    EXPECT_EQ(dialog->Description->text(), QStringLiteral("根据指定文本字段，将当前字段赋值拼音码"));
    dialog->TakeButton->click();
    EXPECT_EQ(dialog->FormulaEdit->toPlainText(), QStringLiteral("@^pym()"));
    grabToPng(dialog.get(), QStringLiteral("field-calculation-%1").arg(onPostgres() ? "pg" : "sqlite"));

    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Result, QStringLiteral("备注"));
    EXPECT_EQ(dialog->Formula, QStringLiteral("@^pym()"));

    // A control no longer on the panel opens with none; without the panel no
    // control is offered.
    EXPECT_EQ(Opened(QStringLiteral("已删除"))->Results->currentIndex(), -1);
    auto noPanel = std::make_unique<CFieldCal>();
    noPanel->Canvas = view;
    noPanel->show();
    EXPECT_EQ(noPanel->Results->count(), 0);

    const struct {
        const char *label;
        std::function<void(CFieldCal &)> spoil;
        const char *message;
    } cases[] = {
        {"no name, nothing else", [](CFieldCal &d) {
             d.NameEdit->clear();
             d.FormulaEdit->clear();
             d.Engines->setCurrentIndex(-1);
         }, "名称不能为空"},
        {"no formula", [](CFieldCal &d) { d.FormulaEdit->clear(); }, "计算公式不能为空"},
        {"a name typed, not chosen", [](CFieldCal &d) { d.Results->setEditText(QStringLiteral("备注2")); },
         "结果控件不能为空"},
        {"no engine", [](CFieldCal &d) { d.Engines->setCurrentIndex(-1); }, "执行引擎未选"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        auto spoilt = Opened(QStringLiteral("备注"), 0);
        c.spoil(*spoilt);
        spoilt->OnOK();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.label;
        EXPECT_EQ(spoilt->result(), 0) << c.label;
    }

    // "测试" asks for an engine first; "自定义" opens the test, which cannot run it.
    boxes.clear();
    auto untested = Opened(QStringLiteral("备注"));
    untested->TestButton->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("请选择执行引擎"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    boxes.clear();
    untested->Engines->setCurrentIndex(2);
    WhenModal<CJSSQL> user([](CJSSQL &test) {
        EXPECT_EQ(test.EngineEdit->text(), QStringLiteral("自定义"));
        EXPECT_EQ(test.Params->Row(0), (QStringList{"余额", ""}));
        test.RunButton->click();
        test.CancelButton()->click();
    });
    untested->TestButton->click();
    EXPECT_EQ(user.Met(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("指定的引擎不支持此计算")});
    EXPECT_EQ(untested->FormulaEdit->toPlainText(), QStringLiteral("?余额*2"));
}

TEST_P(CalculationEditorTest, ACalculationListRowIsEditedAndStored)
{
    std::unique_ptr<ItemListEditor> list(NewCalculationList(view));
    list->Load(QStringLiteral("<Contents><ITEM NAME=\"合计\" RESULT=\"备注\" ENGINE=\"0\">1+1</ITEM></Contents>"));
    list->show();
    list->List()->SetSelectionMark(0);
    WhenModal<CFieldCal> user([](CFieldCal &dialog) {
        EXPECT_EQ(dialog.Results->currentText(), QStringLiteral("备注"));
        dialog.Engines->setCurrentIndex(1);
        dialog.FormulaEdit->setPlainText(QStringLiteral("select count(*) from 客户"));
        dialog.OnOK();
    });
    list->EditButton()->click();
    ASSERT_EQ(user.Met(), 1);
    CXmlDoc stored(list->StoredText());
    ASSERT_TRUE(stored.FindElement(QStringLiteral("Contents")) && stored.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(stored.GetChildAttribute(QStringLiteral("NAME")), QStringLiteral("合计"));
    EXPECT_EQ(stored.GetChildAttribute(QStringLiteral("RESULT")), QStringLiteral("备注"));
    EXPECT_EQ(stored.GetChildAttribute(QStringLiteral("ENGINE")), QStringLiteral("1"));
    EXPECT_EQ(stored.GetChildText(), QStringLiteral("select count(*) from 客户"));
    EXPECT_FALSE(stored.FindChildElement(QStringLiteral("ITEM")));
}

TEST_P(CalculationEditorTest, ScriptAndSqlRunWithTheirValuesAsWholeWordsEscapedForWhereTheyStand)
{
    // Each case: engine, statement, values of its rows in order, and the result;
    // a null result means the run stops silently and the result keeps its text.
    const struct {
        const char *label;
        const char *engine;
        const char *statement;
        QStringList values;
        const char *result;
    } cases[] = {
        {"no parameters", "JavaScript", "6*7", {}, "42"},
        {"a name that begins a longer one", "JavaScript", "?ab+?a", {"20", "1"}, "21"},
        {"the shorter first", "JavaScript", "?a*100+?ab", {"2", "30"}, "230"},
        {"a value in a script string", "JavaScript", "'?名称'.length", {"O'Brien\\"}, "8"},
        {"a failing script", "JavaScript", "?a.(", {"1"}, ""},
        {"a value holding ?", "JavaScript", "'?a'", {"x?y"}, "x?y"},
        {"a conditional operator", "JavaScript", "?a > 1 ? '多' : '少'", {"5"}, "多"},
        {"an empty number", "JavaScript", "?a+1", {""}, nullptr},
        {"a number in a query", "SQL", "select 客户名称 from 客户 where ID=?id", {"2"}, "O'Brien 商行"},
        {"a quote in a literal", "SQL", "select 电话 from 客户 where 客户名称='?n'", {"O'Brien 商行"}, "021-5550101"},
        {"no number outside a literal", "SQL", "select 客户名称 from 客户 where ID=?id", {"1 or 1=1"}, nullptr},
        {"a question mark of the query's own", "SQL", "select 客户名称 from 客户 where ID=?id and 电话<>'?'", {"2"},
         "O'Brien 商行"},
        {"no row", "SQL", "select 客户名称 from 客户 where ID=?id", {"99"}, ""},
        {"a value's own CurUser()", "SQL", "select '?n' || '/' || 'CurUser()' from 客户 where ID=2", {"CurUser()的"},
         "CurUser()的/管理员"},
        {"an empty first column", "SQL", "select '' as 空值, 客户名称 from 客户 where ID=?id", {"2"},
         "没有任何计算结果可供返回!"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        auto dialog = Tested(QString::fromUtf8(c.engine), QString::fromUtf8(c.statement));
        ASSERT_EQ(dialog->Params->RowCount(), c.values.size()) << c.label;
        for (int row = 0; row < c.values.size(); ++row)
            Type(*dialog, row, c.values[row]);
        dialog->ResultEdit->setText(QStringLiteral("旧结果"));
        dialog->RunButton->click();
        EXPECT_EQ(dialog->ResultEdit->text(), c.result ? QString::fromUtf8(c.result) : QStringLiteral("旧结果"))
            << c.label;
        EXPECT_EQ(boxes.count(), 0) << c.label << ": " << qPrintable(boxes.texts().join('|'));
    }
    grabToPng(Tested(QStringLiteral("SQL"), QStringLiteral("select 客户名称 from 客户 where ID=?id and 地区='?地区'")).get(),
              QStringLiteral("js-sql-test-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

TEST_P(CalculationEditorTest, TheTestsMessagesAndItsParameterRows)
{
    // Selecting a row shows its name and value; typing changes the row only when
    // the edit is left.
    auto dialog = Tested(QStringLiteral("SQL"), QStringLiteral("select ?a + ?b + ?a"));
    ASSERT_EQ(dialog->Params->RowCount(), 2);
    Type(*dialog, 1, QStringLiteral("5"));
    dialog->Params->SetSelectionMark(1);
    EXPECT_EQ(dialog->NameEdit->text(), QStringLiteral("b"));
    EXPECT_EQ(dialog->ValueEdit->text(), QStringLiteral("5"));
    dialog->ValueEdit->setFocus();
    TypeText(dialog->ValueEdit, QStringLiteral("0"));
    EXPECT_EQ(dialog->Params->Cell(1, 1), QStringLiteral("5"));
    dialog->StatementEdit->setFocus();
    EXPECT_EQ(dialog->Params->Cell(1, 1), QStringLiteral("50"));

    // A parameter typed in after opening gets no row: the run stops silently.
    Type(*dialog, 0, QStringLiteral("1"));
    dialog->StatementEdit->setPlainText(QStringLiteral("select ?a + ?c"));
    dialog->RunButton->click();
    EXPECT_TRUE(dialog->ResultEdit->text().isEmpty());
    EXPECT_EQ(boxes.count(), 0);

    const struct {
        const char *engine;
        const char *statement;
        const char *message;
    } cases[] = {
        {"SQL", "", "计算语句不能为空"},
        {"SQL", "select * from 没有这个表", "计算失败"},
        {"VBScript", "1+1", "指定的引擎不支持此计算"},
        // A "?" left over stops a run silently, but an engine that can run
        // nothing is said first: no silence that reads as a result.
        {"VBScript", "1+?", "指定的引擎不支持此计算"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        auto failing = Tested(QString::fromUtf8(c.engine), QString::fromUtf8(c.statement));
        failing->ResultEdit->setText(QStringLiteral("旧结果"));
        failing->RunButton->click();
        ASSERT_GE(boxes.count(), 1) << c.statement;
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message)) << c.statement;
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_TRUE(failing->isVisible());
    }
}

} // namespace

VESK_DATABASE_TEST_SUITE(CalculationEditorTest);

} // namespace vesk::test
