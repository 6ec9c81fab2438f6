// The Word export of a stored customer panel on each engine: the export
// description is prepared (templates at hand, data sources resolved), its data
// asked for with request command 54, and the answer filled into .docx templates:
// bookmarks from the panel's record, a table of its order lines split from one
// bookmarked row, and a sub-template appended once per line. The document is
// compared with a golden file and opened by LibreOffice.
#include "configured_lists.h"
#include "panel_engine_fixture.h"

#include "support/docx_templates.h"
#include "support/server_process.h"

#include "runtime/control_command.h"
#include "runtime/control_factory.h"
#include "runtime/panel_steps.h"
#include "runtime/runtime_class.h"
#include "runtime/sheet_form_view.h"
#include "shell/sheet_tab_item.h"
#include "runtime/word_export.h"

#include "core/server_addresses.h"
#include "core/xml_doc.h"
#include "data/system_schema.h"
#include "data/debug_message_sink.h"
#include "platform/docx_document.h"
#include "platform/shell_open.h"
#include "support/event_wait.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

// The description as the designer's parameter editor stores it: the panel's record
// in bookmark mode, its order lines as a table, and one clause per line from a
// sub-template.
const QString kDescription = QStringLiteral(
    "<Word><GRID FIELD=\"客户名称;电话\" CTRL=\"客户面板\" DOT=\"Templates\\客户.docx\" Related=\"\" SPLIT=\"0\" FOCUS=\"1\">"
    "<GRID FIELD=\"产品;数量\" CTRL=\"select * from 订单明细 order by 序号\" DOT=\"\" Related=\"ID=客户ID\" SPLIT=\"1\" FOCUS=\"0\"/>"
    "<GRID FIELD=\"产品:条款产品;数量:条款数量\" CTRL=\"select * from 订单明细 order by 序号\" DOT=\"Templates\\条款.docx\" "
    "Related=\"ID=客户ID\" SPLIT=\"0\" FOCUS=\"0\"/></GRID></Word>");

// A grid of the panel as far as the Word export asks it: it notes the part it was
// asked with and answers with a relation (mode 2).
class RelatedGrid : public QWidget, public platform::MessageTarget, public RuntimeClass {
public:
    // The widget passes itself to MessageTarget, whose OnMessage below gives the panel's grid
    // messages their answer.
    explicit RelatedGrid(QWidget *parent) : QWidget(parent), platform::MessageTarget(this) {}
    // The runtime class name it reports is the grid's. The preparation test's case "联系人:1" expects
    // its part to reach this widget, and that happens only if the export takes the widget for a
    // grid.
    QString GetRuntimeClassName() const override { return QStringLiteral("CGridCtrl"); }
    // Every message gets 0. The answer travels in the command record, not in the return value.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        ControlCommandRecord *record = CommandRecordOf(lParam);
        // The widget answers only a data-source command that comes with a record. Anything else
        // leaves the record untouched, so the export gets no relation from it.
        if (msg != WM_DATACHANGE || !record || int(wParam) != CMD_DATA_SOURCE)
            return 0;
        // For CTRL "联系人:1", the text after the colon, "1", is what the preparation test expects
        // here, exactly once.
        askedParts.append(record->part);
        record->value = QStringLiteral("ID=客户ID");
        // With value "ID=客户ID" and delivered 2, the sent description carries Related="ID=客户ID" and
        // has no Key and no Val. This is what the preparation test's grid case checks.
        record->delivered = 2;
        return 0;
    }
    // Parts in the order they were asked. The export asks once per description that names this
    // grid.
    QStringList askedParts;
};

// Each test opens the stored customer panel, or a form on it. Its grid is built as RelatedGrid,
// its requests are recorded, and documents handed to the desktop are only noted.
class WordExportTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Four order lines: three for customer 1 and one for customer 2. The relation ID=客户ID with
        // the record's key 1 therefore yields 螺丝, 螺母 and 垫片, never 扳手.
        exec(QStringLiteral("create table 订单明细(序号 integer primary key,客户ID integer,产品 varchar(50),数量 integer)"));
        exec(QStringLiteral("insert into 订单明细 values(1,1,'螺丝',100)"));
        exec(QStringLiteral("insert into 订单明细 values(2,1,'螺母',200)"));
        exec(QStringLiteral("insert into 订单明细 values(3,1,'垫片',300)"));
        exec(QStringLiteral("insert into 订单明细 values(4,2,'扳手',1)"));
        // The grid builder in place is kept for TearDown. The replacement must be registered
        // before any panel is loaded, or the panel's grid would not be a RelatedGrid.
        previousGrid_ = FindControlKind(CONTROL_GRID);
        // The builder keeps the newest grid in a QPointer. Once the panel's widgets are gone,
        // `grid` reads null rather than dangling.
        ASSERT_TRUE(RegisterControlKind(CONTROL_GRID, [this](const CDlgFile &, const ControlSite &site) {
            grid = new RelatedGrid(site.Parent);
            grid->setGeometry(site.Rect);
            return grid;
        }));
        // The customer panel with one more edit, "客户", whose name begins another's.
        auto design = CustomerPanel();
        // 客户 feeds ?客户 in the preparation and message tests. ?客户名称 must still be filled from 客户名称,
        // not read as ?客户 followed by 名称.
        AddControl(*design, 3, {330, 84, 100, 22}, QStringLiteral("客户"));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kCustomerNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get()));
        // The recording executor wraps the service. Requests still reach the database, since
        // exports get their data back, and each is also kept in `requests` for SentDescriptions.
        recorder = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(recorder);
        // The handler keeps the local path and answers true. No desktop program is started, and
        // `opened` lists every document in the order it was handed on.
        previousOpen_ = platform::setShellOpenHandler([this](const platform::ShellOpenRequest &request) {
            opened.append(request.url.toLocalFile());
            return true;
        });
        // Debug lines are collected. The preparation test expects exactly one for each refusal
        // over parameters and none for a missing template.
        SetDebugMessageSink([this](const QString &text) { debugLines.append(text); });
        // DOT paths such as "Templates\\客户.docx" are resolved inside the program folder, so both
        // templates are written there.
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Templates"))));
        ASSERT_TRUE(WriteDocx(folder.file(QStringLiteral("Templates/客户.docx")), CustomerTemplate()));
        ASSERT_TRUE(WriteDocx(folder.file(QStringLiteral("Templates/条款.docx")), ClauseTemplate()));
    }

    // Sink, shell handler and grid builder are restored before the base TearDown, in reverse order
    // of SetUp.
    void TearDown() override
    {
        SetDebugMessageSink(nullptr);
        platform::setShellOpenHandler(previousOpen_);
        RegisterControlKind(CONTROL_GRID, previousGrid_);
        LocalPanelTest::TearDown();
    }

    // The customer template holds bookmarks 客户名称 (holding the text "[名称]", which filling must
    // replace) and 电话. A two-row table's second row carries bookmarks 产品 and 数量. In table mode
    // that row is repeated per line, giving 螺丝 100, 螺母 200, 垫片 300.
    static DocxParts CustomerTemplate()
    {
        DocxParts parts;
        parts.body = Para(QStringLiteral("客户资料"))
                     + BookmarkPara(QStringLiteral("客户名称:"), QStringLiteral("客户名称"), 1, QStringLiteral("[名称]"))
                     + BookmarkPara(QStringLiteral("电话:"), QStringLiteral("电话"), 2)
                     + Table({{Cell(TextRun(QStringLiteral("产品"))), Cell(TextRun(QStringLiteral("数量")))},
                              {Cell(BookmarkRun(QStringLiteral("产品"), 3)), Cell(BookmarkRun(QStringLiteral("数量"), 4))}})
                     + Para(QStringLiteral("合同条款如下:")) + QStringLiteral("<w:p/>");
        return parts;
    }

    // The clause template has one paragraph with bookmarks 条款产品 and 条款数量. The description's FIELD
    // "产品:条款产品;数量:条款数量" maps each column to one of them. The styles part carries 条款标题 (bold), so
    // the paragraphs appended per line keep a defined style.
    static DocxParts ClauseTemplate()
    {
        DocxParts parts;
        parts.body = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"条款标题\"/></w:pPr>") + TextRun(QStringLiteral("条款: "))
                     + BookmarkRun(QStringLiteral("条款产品"), 0) + TextRun(QStringLiteral(" 数量 "))
                     + BookmarkRun(QStringLiteral("条款数量"), 1) + QStringLiteral("</w:p><w:p/>");
        parts.styles = ParagraphStyle(QStringLiteral("条款标题"), QStringLiteral("条款标题"), QStringLiteral("<w:b/>"));
        return parts;
    }

    // The panel is loaded and its record read. Key "1" is checked here because every export test
    // expects Val "1" from it.
    std::unique_ptr<CMyLog> OpenedPanel()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCustomerNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
        return dialog;
    }

    // CMD_EXPORT_WORD goes to the host window, naming the host and carrying the description. The
    // tests expect 1 when the export goes ahead and 0 when preparation refuses.
    static LRESULT ExportWord(PanelHost &host, const QString &description)
    {
        ControlCommandRecord record;
        record.target = host.Name;
        record.value = description;
        return SendToWnd(host.HostWindow(), CMD_EXPORT_WORD, &record);
    }

    // The descriptions sent with request command 54, in order.
    QStringList SentDescriptions() const
    {
        // Command 54 carries its description in TableName. Other recorded requests are skipped.
        QStringList texts;
        for (const auto &request : recorder->requests)
            if (request->Command == RequestCommand::WordOutputData)
                texts << request->TableName;
        return texts;
    }

    std::shared_ptr<RecordingExecutor> recorder;
    QPointer<RelatedGrid> grid;
    // Local paths handed to the desktop, in order.
    QStringList opened;
    // Debug lines since the last clear.
    QStringList debugLines;

private:
    ControlBuilder previousGrid_;
    platform::ShellOpenHandler previousOpen_;
};

QString Attribute(const QString &document, const QString &name)
{
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindChildElement(QStringLiteral("GRID")))
        return QStringLiteral("<none>");
    return doc.GetChildAttribute(name);
}

// LibreOffice's text of a document: converted to PDF headless, then pdftotext.
QString TextThroughLibreOffice(const QString &docx, QString *problem)
{
    // If either tool is missing, the result is empty and `problem` says why. The caller then
    // skips, or fails when LibreOffice is required.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdftotext.isEmpty()) {
        *problem = QStringLiteral("soffice or pdftotext is not installed");
        return QString();
    }
    QTemporaryDir work;
    QProcess convert;
    // The -env:UserInstallation profile lives in the temporary folder. The conversion then uses no
    // profile of the user's own, and conversions running side by side do not share one.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                            QStringLiteral("pdf"), QStringLiteral("--outdir"), work.path(), docx});
    // The conversion is allowed 180000 ms, three minutes. A timeout and a non-zero exit are both
    // reported as a failure.
    if (!convert.waitForFinished(180000) || convert.exitCode() != 0) {
        *problem = QStringLiteral("soffice failed: ") + QString::fromUtf8(convert.readAllStandardError());
        return QString();
    }
    // soffice names its output after the input's complete base name with ".pdf", inside --outdir.
    const QString pdf = work.filePath(QFileInfo(docx).completeBaseName() + QStringLiteral(".pdf"));
    QProcess text;
    // The "-" output file sends pdftotext's text to standard output, which is read back as UTF-8.
    text.start(pdftotext, {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(vesk::test::kPatienceMs) || text.exitCode() != 0) {
        *problem = QStringLiteral("pdftotext failed on ") + pdf;
        return QString();
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_P(WordExportTest, TheCustomerPanelFillsItsTemplateWithItsRecordLinesAndClauses)
{
    auto dialog = OpenedPanel();
    // The export must go ahead with no message at all. Any box shown is printed on failure.
    ASSERT_EQ(ExportWord(*dialog, kDescription), 1);
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));

    // The panel's own record was asked for by its query, key and value.
    const QStringList sent = SentDescriptions();
    // Only one command 54 request is sent; the nested GRIDs travel inside the same description.
    // CTRL "客户面板" names the panel, so its own SQLText is sent, with key ID and value 1 taken from
    // FOCUS="1".
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Attribute(sent[0], QStringLiteral("CTRL")), dialog->SQLText);
    EXPECT_EQ(Attribute(sent[0], QStringLiteral("Key")), QStringLiteral("ID"));
    EXPECT_EQ(Attribute(sent[0], QStringLiteral("Val")), QStringLiteral("1"));

    // One document, saved under "Temporary" and opened with the desktop.
    ASSERT_EQ(opened.size(), 1);
    // The document is saved under "Temporary", named after the template's base name followed by
    // "_".
    EXPECT_TRUE(opened[0].startsWith(folder.file(QStringLiteral("Temporary/客户_")))) << qPrintable(opened[0]);
    const platform::DocxDocument document = platform::DocxDocument::load(opened[0]);
    const QByteArray xml = document.documentXml();
    QFile golden(testDataPath(QStringLiteral("word/customer_export_document.xml")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << qPrintable(golden.fileName());
    const QByteArray expected = golden.readAll();
    // On a mismatch the actual XML is written to the temp folder for comparison. ADD_FAILURE lets
    // the paragraph check below still run.
    if (xml != expected) {
        QFile actual(QDir::temp().filePath(QStringLiteral("customer_export_document.actual.xml")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(xml);
        ADD_FAILURE() << "document.xml differs from the golden file; it is in " << qPrintable(actual.fileName());
    }
    // The single empty string at the end is the template's closing empty paragraph. The rows of
    // customer 2 do not appear.
    EXPECT_EQ(ParagraphTexts(xml),
              QStringList({"客户资料", "客户名称:华北贸易", "电话:010-65432100", "产品", "数量", "螺丝", "100", "螺母", "200",
                           "垫片", "300", "合同条款如下:", "条款: 螺丝 数量 100", "条款: 螺母 数量 200",
                           "条款: 垫片 数量 300", ""}));

    QString problem;
    const QString text = TextThroughLibreOffice(opened[0], &problem);
    // An empty text means a tool was missing or failed. Only VESK_REQUIRE_SOFFICE=1 turns the skip
    // into a failure.
    if (text.isEmpty()) {
        if (qEnvironmentVariable("VESK_REQUIRE_SOFFICE") == QLatin1String("1"))
            FAIL() << "LibreOffice is required (VESK_REQUIRE_SOFFICE=1): " << qPrintable(problem);
        GTEST_SKIP() << qPrintable(problem);
    }
    for (const char *filled : {"华北贸易", "010-65432100", "螺丝", "螺母", "垫片", "300", "条款: 垫片 数量 300"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(filled))) << filled << " not in:\n" << qPrintable(text);
    // Three clauses, one per line of customer 1.
    EXPECT_EQ(text.count(QStringLiteral("条款:")), 3) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("[名称]")));
}

TEST_P(WordExportTest, PreparationFindsTemplatesAndResolvesDataSources)
{
    auto dialog = OpenedPanel();
    // These two values are what cases 5 and 9 fill into ?客户 and ?客户名称.
    dialog->SetControlValue(QStringLiteral("客户"), QStringLiteral("1"));
    dialog->SetControlValue(QStringLiteral("客户名称"), QStringLiteral("O'Brien"));
    // A file beside the program folder, which no DOT may reach; named after the
    // folder, so that tests running side by side each have their own.
    const QString outsideName = QFileInfo(folder.path()).fileName() + QStringLiteral("-outside.docx");
    // The file lies in the program folder's parent, reached from inside only by "..\\".
    QFile outside(QFileInfo(folder.path()).dir().filePath(outsideName));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("Templates/条款.docx")), outside.fileName()));
    // The guard removes the outside file however the test ends.
    const auto removeOutside = qScopeGuard([&outside] { outside.remove(); }); // also when a check fails

    const QString missing = QStringLiteral("模板文件:%1 不存在!");
    const QString unfilled = QStringLiteral("参数不全,不能访问数据源.请检查参数设置");
    const QString lines = QStringLiteral("select * from 订单明细 where 客户ID=?客户 and 产品<>'?客户名称'");
    // Fields left out of a case are empty. A non-empty box means the case must be refused; an
    // empty ctrl means the panel's own SQLText is expected.
    const struct {
        const char *what;
        QString grid;         // the GRID element's attributes
        QString box{};        // the message, or none
        QString ctrl{};       // CTRL as sent
        QString key{}, val{}, related{};
    } cases[] = {
        {"no template: no file is looked for", QStringLiteral("CTRL=\"客户面板\" FOCUS=\"1\""), QString(),
         QString(), QStringLiteral("ID"), QStringLiteral("1"), QString()},
        {"a missing template", QStringLiteral("CTRL=\"客户面板\" DOT=\"Templates\\无.docx\""),
         missing.arg(QStringLiteral("Templates\\无.docx"))},
        {"a template outside the program folder", QStringLiteral("CTRL=\"客户面板\" DOT=\"..\\%1\"").arg(outsideName),
         missing.arg(QStringLiteral("..\\") + outsideName)},
        {"a .doc name read as its .docx", QStringLiteral("CTRL=\"客户面板\" Focus=\"1\" DOT=\"Templates\\客户.doc\""),
         QString(), QString(), QStringLiteral("ID"), QStringLiteral("1"), QString()},
        {"parameters filled as whole words and quoted", QStringLiteral("CTRL=\"%1\"").arg(lines.toHtmlEscaped()),
         QString(), QStringLiteral("select * from 订单明细 where 客户ID=1 and 产品<>'O''Brien'")},
        {"a value that cannot stand as a number", QStringLiteral("CTRL=\"%1\"").arg(lines.toHtmlEscaped()), unfilled},
        {"a parameter without a value", QStringLiteral("CTRL=\"select * from 订单明细 where 产品='?无此控件'\""), unfilled},
        {"a grid's part reaches the grid", QStringLiteral("CTRL=\"联系人:1\""), QString(), QStringLiteral("联系人"),
         QString(), QString(), QStringLiteral("ID=客户ID")},
        {"a question mark of the statement's own", QStringLiteral("CTRL=\"select * from 订单明细 where 产品&lt;&gt;'?' and 产品&lt;&gt;'?客户名称'\""),
         QString(), QStringLiteral("select * from 订单明细 where 产品<>'?' and 产品<>'O''Brien'")},
    };
    int n = 0;
    for (const auto &c : cases) {
        // n is raised before its case runs. Cases 1 to 5 see 客户 "1", and case 6 onward see "1 or
        // 1=1". Cases 7 to 9 use no ?客户, so the change reaches only case 6, which is refused.
        if (++n == 6)
            dialog->SetControlValue(QStringLiteral("客户"), QStringLiteral("1 or 1=1"));
        boxes.clear();
        recorder->requests.clear();
        debugLines.clear();
        // Each case is one GRID with no FIELD. Only a resolved DOT leads to a document.
        const LRESULT answer = ExportWord(*dialog, QStringLiteral("<Word><GRID %1/></Word>").arg(c.grid));
        const QStringList sent = SentDescriptions();
        if (!c.box.isEmpty()) {
            EXPECT_EQ(answer, 0) << c.what;
            EXPECT_EQ(boxes.texts(), QStringList(c.box)) << c.what;
            EXPECT_EQ(boxes.last().caption, QStringLiteral("警告")) << c.what;
            EXPECT_TRUE(sent.isEmpty()) << c.what;
            // Refusals over parameters write one debug line each. A missing or outside template
            // writes none.
            EXPECT_EQ(debugLines.size(), c.box == unfilled ? 1 : 0) << c.what;
            continue;
        }
        EXPECT_EQ(answer, 1) << c.what;
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.what << ": " << qPrintable(boxes.texts().join(u'\n'));
        ASSERT_EQ(sent.size(), 1) << c.what;
        // Case 5 traces to 客户ID=1 and 产品<>'O''Brien': the value is quoted with its quote doubled.
        // Case 9 keeps the statement's own '?'.
        EXPECT_EQ(Attribute(sent[0], QStringLiteral("CTRL")), c.ctrl.isEmpty() ? dialog->SQLText : c.ctrl) << c.what;
        // Key and Val are sent only with FOCUS (case 1) or Focus (case 4) set to "1". Cases 5 to 9
        // have neither and expect both empty.
        EXPECT_EQ(Attribute(sent[0], QStringLiteral("Key")), c.key) << c.what;
        EXPECT_EQ(Attribute(sent[0], QStringLiteral("Val")), c.val) << c.what;
        EXPECT_EQ(Attribute(sent[0], QStringLiteral("Related")), c.related) << c.what;
    }
    ASSERT_TRUE(grid);
    // Only case 8, CTRL "联系人:1", asked the grid. It asked once, with the part after the colon.
    EXPECT_EQ(grid->askedParts, QStringList(QStringLiteral("1")));
    // Only the output with a template made a document: the one named ".doc".
    ASSERT_EQ(opened.size(), 1);
    // The .doc name of case 4 was read as 客户.docx, so its document is named after 客户.
    EXPECT_TRUE(opened[0].contains(QStringLiteral("/Temporary/客户_"))) << qPrintable(opened[0]);
}

// A message or a button's list that fills a control's value into the export's
// data-source statement: the value is a literal of that statement, filled once
// from the description as designed, and escaped for the document only after.
TEST_P(WordExportTest, AMessageFillsTheDataSourceWithLiteralsOfItsStatement)
{
    // The 电话 edit is the sender. The messages run as if that control sent them.
    auto dialog = OpenedPanel();
    QWidget *sender = nullptr;
    for (const KeyValueItem &item : dialog->Controls)
        if (item.Name == QStringLiteral("电话"))
            sender = item.Value.data();
    ASSERT_TRUE(sender);
    // CTRL is HTML-escaped in the description. Attribute later reads it unescaped, so the expected
    // statements are compared in plain text.
    const QString description = QStringLiteral("<Word><GRID FIELD=\"产品\" CTRL=\"select * from 订单明细 where "
                                               "产品&lt;&gt;'?客户名称' and 客户ID=?客户\"/></Word>");
    dialog->SetControlValue(QStringLiteral("客户"), QStringLiteral("1"));
    dialog->SetControlValue(QStringLiteral("电话"), QStringLiteral("010-1"));
    // Case 2 ends up as one literal: each quote is doubled and nothing is added to the condition.
    // In case 3, "?电话" inside the typed value is not filled again, though 电话 holds "010-1", and "&
    // <b>" arrive unchanged.
    const struct {
        const char *typed;
        const char *ctrl;
    } cases[] = {
        {"O'Neil", "select * from 订单明细 where 产品<>'O''Neil' and 客户ID=1"},
        {"x' or '1'='1", "select * from 订单明细 where 产品<>'x'' or ''1''=''1' and 客户ID=1"},
        {"?电话 & <b>", "select * from 订单明细 where 产品<>'?电话 & <b>' and 客户ID=1"},
    };
    for (const auto &c : cases) {
        dialog->SetControlValue(QStringLiteral("客户名称"), QString::fromUtf8(c.typed));
        recorder->requests.clear();
        boxes.clear();
        SendControlMessages(List(Message(dialog->Name, 0, CMD_EXPORT_WORD, description)), sender);
        EXPECT_TRUE(boxes.texts().isEmpty()) << c.typed << ": " << qPrintable(boxes.texts().join(u'\n'));
        const QStringList sent = SentDescriptions();
        ASSERT_EQ(sent.size(), 1) << c.typed;
        EXPECT_EQ(Attribute(sent[0], QStringLiteral("CTRL")), QString::fromUtf8(c.ctrl)) << c.typed;
    }
    // A value that cannot stand as a number stops the export as a missing one does.
    dialog->SetControlValue(QStringLiteral("客户"), QStringLiteral("1 or 1=1"));
    // With 客户 "1 or 1=1", ?客户 gets no value, so the export shows the message for missing
    // parameters and sends nothing.
    recorder->requests.clear();
    boxes.clear();
    SendControlMessages(List(Message(dialog->Name, 0, CMD_EXPORT_WORD, description)), sender);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数不全,不能访问数据源.请检查参数设置")});
    EXPECT_TRUE(SentDescriptions().isEmpty());
}

TEST_P(WordExportTest, FillingStopsAtWhatTheTemplateLacksAndTellsTheUser)
{
    // The reply of command 54 as the data side gives it, filled into templates that
    // lack a bookmark, a sub-template, or a table cell.
    ASSERT_TRUE(WriteDocx(folder.file(QStringLiteral("Templates/短.docx")), [] {
        // 短.docx holds one paragraph with a single bookmark, 客户名称, so it lacks 电话, lacks a table,
        // and has no sub-template.
        DocxParts parts;
        parts.body = BookmarkPara(QStringLiteral("名称:"), QStringLiteral("客户名称"), 1);
        return parts;
    }()));
    // A row's COL holds the values by column name. Its CTRL holds the nested GRID blocks filled
    // for that row, empty when %1 is empty.
    const QString row = QStringLiteral("<ROW><COL><客户名称>甲</客户名称><电话>1</电话></COL><CTRL>%1</CTRL></ROW>");
    const struct {
        const char *what;
        QString reply;
        QString box; // the start of the message
    } cases[] = {
        {"a bookmark the template lacks",
         QStringLiteral("<WORD><GRID FIELD=\"客户名称;电话\" DOT=\"Templates\\短.docx\" SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
             .arg(row.arg(QString())),
         QStringLiteral("导出Word失败:模板中没有书签电话")},
        {"a sub-template that is missing",
         QStringLiteral("<WORD><GRID FIELD=\"客户名称\" DOT=\"Templates\\短.docx\" SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
             .arg(row.arg(QStringLiteral("<GRID FIELD=\"a\" DOT=\"Templates\\无.docx\" SPLIT=\"0\" RCNT=\"1\"><ROW/></GRID>"))),
         QStringLiteral("导出Word失败:模板文件:Templates\\无.docx 不存在!")},
        {"a bookmark outside any table in table mode",
         QStringLiteral("<WORD><GRID FIELD=\"客户名称\" DOT=\"Templates\\短.docx\" SPLIT=\"1\" RCNT=\"2\">%1%1</GRID></WORD>")
             .arg(row.arg(QString())),
         QStringLiteral("导出Word失败:书签客户名称不在表格中")},
        {"a missing template", QStringLiteral("<WORD><GRID FIELD=\"a\" DOT=\"Templates\\无.docx\" SPLIT=\"0\"/></WORD>"),
         QStringLiteral("模板文件:Templates\\无.docx 不存在!")},
    };
    for (const auto &c : cases) {
        boxes.clear();
        // ExportWordFiles fills the reply directly, without command 54. It returns the files
        // written, none when filling stops. All failures are prefixed "导出Word失败:" except the
        // missing top-level template.
        const QStringList written = ExportWordFiles(c.reply, nullptr);
        EXPECT_TRUE(written.isEmpty()) << c.what;
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.last().text, c.box) << c.what;
    }
    // Refused fillings hand nothing to the desktop.
    EXPECT_TRUE(opened.isEmpty());
    // "SPLIT" neither 0 nor 1 fills nothing, yet the document is made; the top-level
    // block in bookmark mode takes its first row only.
    boxes.clear();
    const QString second = QStringLiteral("<ROW><COL><客户名称>乙</客户名称></COL></ROW>");
    // The first block has SPLIT 2 and gets only the template's text "名称:". The second, in bookmark
    // mode with two rows, takes 甲 and ignores 乙.
    const QStringList written = ExportWordFiles(
        QStringLiteral("<WORD><GRID FIELD=\"客户名称\" DOT=\"Templates\\短.docx\" SPLIT=\"2\" RCNT=\"1\">%1</GRID>"
                       "<GRID FIELD=\"客户名称\" DOT=\"Templates\\短.docx\" SPLIT=\"0\" RCNT=\"2\">%1%2</GRID></WORD>")
            .arg(row.arg(QString()), second),
        nullptr);
    ASSERT_EQ(written.size(), 2);
    EXPECT_NE(written[0], written[1]);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(ParagraphTexts(platform::DocxDocument::load(written[0]).documentXml()), QStringList(QStringLiteral("名称:")));
    EXPECT_EQ(ParagraphTexts(platform::DocxDocument::load(written[1]).documentXml()), QStringList(QStringLiteral("名称:甲")));
    // Each written file is handed to the desktop, in the order written.
    EXPECT_EQ(opened, written);

    // A table-mode block with a sub-template is filled and appended once.
    ASSERT_TRUE(WriteDocx(folder.file(QStringLiteral("Templates/表.docx")), [] {
        DocxParts parts;
        parts.body = Table({{Cell(TextRun(QStringLiteral("产品")))}, {Cell(BookmarkRun(QStringLiteral("产品"), 1))}});
        return parts;
    }()));
    // The sub-block in table mode fills 表.docx's row with 螺丝 and 螺母. It is appended once after
    // "名称:甲", not once per row.
    const QStringList withTable = ExportWordFiles(
        QStringLiteral("<WORD><GRID FIELD=\"客户名称\" DOT=\"Templates\\短.docx\" SPLIT=\"0\" RCNT=\"1\">%1</GRID></WORD>")
            .arg(row.arg(QStringLiteral("<GRID FIELD=\"产品\" DOT=\"Templates\\表.docx\" SPLIT=\"1\" RCNT=\"2\">"
                                        "<ROW><COL><产品>螺丝</产品></COL></ROW><ROW><COL><产品>螺母</产品></COL></ROW></GRID>"))),
        nullptr);
    ASSERT_EQ(withTable.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    EXPECT_EQ(ParagraphTexts(platform::DocxDocument::load(withTable[0]).documentXml()),
              QStringList({"名称:甲", "产品", "螺丝", "螺母"}));
}

TEST_P(WordExportTest, ANetworkClientDownloadsAMissingTemplateOnceIntoTheSamePlace)
{
    auto dialog = OpenedPanel();
    // vesk-server as its own process, with a program folder of its own that holds
    // the template in a sub-folder.
    QTemporaryDir serverHome;
    // The template sits in a sub-folder only on the server. The client must create the same
    // sub-folder under its own program folder.
    ASSERT_TRUE(QDir(serverHome.path()).mkpath(QStringLiteral("Templates/远程")));
    const QString serverFile = serverHome.filePath(QStringLiteral("Templates/远程/合同.docx"));
    ASSERT_TRUE(WriteDocx(serverFile, ClauseTemplate()));
    // The link file points the server at the test's database. Its connection string follows the
    // two header lines.
    QFile link(serverHome.filePath(QStringLiteral("Data.dlk")));
    ASSERT_TRUE(link.open(QIODevice::WriteOnly));
    link.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + connectionString().toUtf8());
    link.close();
    QProcess server;
    QString output;
    // Port 0 means the server did not start; its output is printed.
    const quint16 port = StartServerProcess(server, serverHome.path(), {}, &output);
    ASSERT_NE(port, 0) << qPrintable(output);
    // From here on the client works through the server, logged in as 管理员.
    SetNetworkMode(1);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});
    ASSERT_EQ(LogIn(dialog.get(), QStringLiteral("管理员"), DefaultPassword()), platform::IDOK);

    // Only preparation runs: the template is looked up or downloaded, and no data is asked for.
    const auto prepare = [&](const QString &dot) {
        CXmlDoc description;
        EXPECT_TRUE(description.SetDocText(QStringLiteral("<Word><GRID CTRL=\"客户面板\" DOT=\"%1\"/></Word>").arg(dot)));
        return dialog->PrepareWordExport(description);
    };
    // The download lands at the DOT's own relative path under the client's program folder.
    const QString local = folder.file(QStringLiteral("Templates/远程/合同.docx"));
    boxes.clear();
    EXPECT_TRUE(prepare(QStringLiteral("Templates\\远程\\合同.docx")));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    QFile serverCopy(serverFile);
    QFile localCopy(local);
    ASSERT_TRUE(serverCopy.open(QIODevice::ReadOnly) && localCopy.open(QIODevice::ReadOnly)) << qPrintable(local);
    EXPECT_EQ(localCopy.readAll(), serverCopy.readAll());
    // Present here now: never asked for again, also once the server has lost it.
    ASSERT_TRUE(QFile::remove(serverFile));
    // The server's copy is gone, so passing here shows that the .doc name resolved to the local
    // .docx without asking the server.
    EXPECT_TRUE(prepare(QStringLiteral("Templates\\远程\\合同.doc")));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Missing on the server too, or outside the program folder: the user is told.
    const struct {
        // A name missing on the server fails the download. A path with ".." is refused as missing
        // before any download.
        QString dot;
        QString box;
    } refusals[] = {
        {QStringLiteral("Templates\\远程\\无.docx"), QStringLiteral("下载模板文件:Templates\\远程\\无.docx 失败!")},
        {QStringLiteral("..\\Templates\\远程\\合同.docx"), QStringLiteral("模板文件:..\\Templates\\远程\\合同.docx 不存在!")},
    };
    for (const auto &r : refusals) {
        boxes.clear();
        EXPECT_FALSE(prepare(r.dot)) << qPrintable(r.dot);
        EXPECT_EQ(boxes.texts(), QStringList(r.box));
    }
    // A failed download leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Templates/远程/无.docx"))));

    SetNetworkMode(0);
    SetServerAddresses(ServerAddresses{});
    server.kill();
    server.waitForFinished(vesk::test::kPatienceMs);
}

// A tab form hands on its query as it holds it, "Filter()" and all, and a data
// source may ask for the login's own rows: through vesk-server the export finds
// the form's record and the user's lines. A data source that fails is said.
TEST_P(WordExportTest, ATabFormsOwnRecordIsExportedThroughTheServer)
{
    // This node is stored with a query that holds Filter(), which the tab form must pass on as it
    // is.
    constexpr int kFilteredNode = 121;
    const auto design = CustomerPanel(QStringLiteral("select * from 客户 where Filter() and ID=1"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kFilteredNode, 0, QStringLiteral("客户表单"), 2, 0}, design.get()));
    QTemporaryDir serverHome;
    QFile link(serverHome.filePath(QStringLiteral("Data.dlk")));
    ASSERT_TRUE(link.open(QIODevice::WriteOnly));
    link.write("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + connectionString().toUtf8());
    link.close();
    QProcess server;
    QString output;
    const quint16 port = StartServerProcess(server, serverHome.path(), {}, &output);
    ASSERT_NE(port, 0) << qPrintable(output);
    // The guard resets network mode and the server address and stops the server, also when an
    // ASSERT ends the test early.
    const auto stop = qScopeGuard([&] {
        SetNetworkMode(0);
        SetServerAddresses(ServerAddresses{});
        server.kill();
        server.waitForFinished(vesk::test::kPatienceMs);
    });
    SetNetworkMode(1);
    SetServerAddresses(ServerAddresses{QStringLiteral("127.0.0.1"), QString(), port});

    CSheetFormView form(nullptr);
    ASSERT_EQ(LogIn(&form, QStringLiteral("管理员"), DefaultPassword()), platform::IDOK);
    // The sheet names the filtered node. Refreshing loads the form through the server, so the key
    // is waited for.
    SheetTabItem sheet{kFilteredNode, QStringLiteral("× 客户"), 0, 0, 0, {}};
    platform::SendMessage(&form, WM_REFRESHVIEW, 0, LPARAM(&sheet));
    ASSERT_TRUE(waitUntil([&] { return form.CurrentKeyValue == QStringLiteral("1"); })) << qPrintable(boxes.texts().join(u'\n'));
    // The client's query still holds "Filter()". The description sent for the form's record
    // carries it for the server to handle.
    ASSERT_TRUE(form.SQLText.contains(QStringLiteral("Filter()"))) << qPrintable(form.SQLText);

    // The lines' statement holds 'CurUser()'='管理员'. The three lines come back only if the server
    // gives it the logged-in user.
    const QString description = QStringLiteral(
        "<Word><GRID FIELD=\"客户名称;电话\" CTRL=\"客户面板\" DOT=\"Templates\\客户.docx\" SPLIT=\"0\" FOCUS=\"1\">"
        "<GRID FIELD=\"产品;数量\" CTRL=\"select * from 订单明细 where 'CurUser()'='管理员' order by 序号\" "
        "Related=\"ID=客户ID\" SPLIT=\"1\" FOCUS=\"0\"/></GRID></Word>");
    boxes.clear();
    ASSERT_EQ(ExportWord(form, description), 1);
    // The export answers before its result arrives, so the test waits for either a document or a
    // message.
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty() || !boxes.texts().isEmpty(); }));
    ASSERT_EQ(opened.size(), 1) << qPrintable(boxes.texts().join(u'\n'));
    const QStringList paragraphs = ParagraphTexts(platform::DocxDocument::load(opened[0]).documentXml());
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("客户名称:华北贸易"))) << qPrintable(paragraphs.join(u'|'));
    // The first three paragraphs are the title, name and phone. The table follows as header and
    // the three lines.
    EXPECT_EQ(paragraphs.mid(3, 8), QStringList({"产品", "数量", "螺丝", "100", "螺母", "200", "垫片", "300"}))
        << qPrintable(paragraphs.join(u'|'));

    boxes.clear();
    // A data source on a table that does not exist still returns 1: the failure arrives later as a
    // message naming the table, and no second document is opened.
    ASSERT_EQ(ExportWord(form, QStringLiteral("<Word><GRID FIELD=\"产品\" CTRL=\"select * from 无此表\" "
                                              "DOT=\"Templates\\客户.docx\"/></Word>")),
              1);
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().isEmpty() || opened.size() > 1; }));
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导出Word失败:"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("无此表"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(opened.size(), 1);
}

// The suite runs once per engine, like the other database suites.
VESK_DATABASE_TEST_SUITE(WordExportTest);

} // namespace
} // namespace vesk::test
