#include "data/word_data_request.h"

#include "data/values_as_read.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/eval_java_script.h"
#include "data/last_database_error.h"
#include "data/request_time.h"
#include "platform/db/column_traits.h"
#include "platform/request_memory.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// Grids nest at most this deep in a description (a panel's grids inside its
// grids, a few levels): a deeper one is refused before anything is read for
// it, so that neither its reading nor the reply made of it runs out of the
// worker's stack.
constexpr int kMostGridNesting = 64;

// The script formulas by column name that one grid sees: those of its own
// "FIELDSET" over those of the grids and the document around it. Shared by
// the grids inside it, never copied.
struct FormulaScope {
    QHash<QString, QString> Own;
    std::shared_ptr<const FormulaScope> Outer;

    // The innermost formula of the column, or null.
    const QString *Find(const QString &column) const
    {
        for (const FormulaScope *scope = this; scope; scope = scope->Outer.get()) {
            const auto it = scope->Own.constFind(column);
            if (it != scope->Own.constEnd())
                return &*it;
        }
        return nullptr;
    }
};

// One "GRID" of the description.
struct GridDescription {
    QString Field;
    QString Ctrl;
    QString Key;
    QString Val;
    QString Dot;
    QString Split;
    QString Related;
    // A grid's rows at the top: the filter they are shown with.
    QString Filter;
    // The column names of Field ("name:caption;..."), and the pairs of
    // Related ("parent=column;..."), taken apart once; RelationsRead is false
    // when a pair has no "=".
    QStringList Columns;
    QList<QPair<QString, QString>> Relations;
    bool RelationsRead = true;
    std::shared_ptr<const FormulaScope> Formulas;
    std::vector<GridDescription> Children;
};

// The formulas of the current element's "FIELDSET" over the outer ones; the
// outer scope itself when it has none.
std::shared_ptr<const FormulaScope> ReadFormulas(CXmlDoc &doc, const std::shared_ptr<const FormulaScope> &outer)
{
    doc.ResetChildPos();
    std::shared_ptr<const FormulaScope> formulas = outer;
    if (doc.FindChildElement(QStringLiteral("FIELDSET"))) {
        auto scope = std::make_shared<FormulaScope>();
        scope->Outer = outer;
        doc.EnterElement();
        while (doc.FindChildElement()) {
            const int pos = doc.ChildPos();
            scope->Own.insert(doc.GetTagNameAt(pos), doc.GetTextAt(pos));
        }
        doc.LeaveElement();
        formulas = std::move(scope);
    }
    doc.ResetChildPos();
    return formulas;
}

// The "GRID" children of the current element, `depth` grids deep; false when
// one of them nests deeper than kMostGridNesting.
bool ReadGrids(CXmlDoc &doc, const std::shared_ptr<const FormulaScope> &formulas, int depth,
               std::vector<GridDescription> &grids)
{
    while (doc.FindChildElement(QStringLiteral("GRID"))) {
        if (depth >= kMostGridNesting)
            return false;
        GridDescription grid;
        grid.Field = doc.GetChildAttribute(QStringLiteral("FIELD"));
        grid.Ctrl = doc.GetChildAttribute(QStringLiteral("CTRL"));
        grid.Key = doc.GetChildAttribute(QStringLiteral("Key"));
        grid.Val = doc.GetChildAttribute(QStringLiteral("Val"));
        grid.Dot = doc.GetChildAttribute(QStringLiteral("DOT"));
        grid.Split = doc.GetChildAttribute(QStringLiteral("SPLIT"));
        grid.Related = doc.GetChildAttribute(QStringLiteral("Related"));
        grid.Filter = doc.GetChildAttribute(QStringLiteral("Filter"));
        for (const QString &item : grid.Field.split(u';', Qt::SkipEmptyParts)) {
            const QString column = item.section(u':', 0, 0);
            if (!column.isEmpty())
                grid.Columns << column;
        }
        for (const QString &pair : grid.Related.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0) {
                grid.RelationsRead = false;
                break;
            }
            grid.Relations.append({pair.left(eq), pair.mid(eq + 1)});
        }
        doc.EnterElement();
        grid.Formulas = ReadFormulas(doc, formulas);
        const bool read = ReadGrids(doc, grid.Formulas, depth + 1, grid.Children);
        doc.LeaveElement();
        if (!read)
            return false;
        grids.push_back(std::move(grid));
    }
    return true;
}

class WordDataWriter {
public:
    explicit WordDataWriter(CDataService &service) : Service(service) { Reply.AddSiblingElement(QStringLiteral("WORD")); }

    void AddGrid(const GridDescription &grid, const std::optional<QString> &filter)
    {
        // A grid inside another is written once per row around it: what its
        // element copies counts against the request's memory as its values do.
        if (!Counted(kElementBytes + grid.Field.size() + grid.Dot.size() + grid.Split.size()))
            return;
        Reply.AddChildElement(QStringLiteral("GRID"));
        Reply.SetChildAttribute(QStringLiteral("FIELD"), grid.Field);
        Reply.SetChildAttribute(QStringLiteral("DOT"), grid.Dot);
        Reply.SetChildAttribute(QStringLiteral("SPLIT"), grid.Split);
        if (filter)
            FillGrid(grid, *filter);
    }

    QString Text() const { return Reply.GetDocText(); }
    // Why the reply was not made whole: it would not fit into the request's memory.
    const QString &Refusal() const { return Refused; }

private:
    // Selects the grid's rows: by its key and value when it names a key, else
    // by the filter. Rows that cannot be selected leave the element empty
    // rather than answering every row of the query; a statement that fails
    // fails the reply with the engine's words, so no export is filled with
    // less than it asked for. A panel's own query comes as the panel holds it:
    // its "Filter()" (outside literals) reads as every query's does.
    void FillGrid(const GridDescription &grid, const QString &filter)
    {
        if (grid.Ctrl.trimmed().isEmpty() || !Refused.isEmpty())
            return;
        CADORecordset rs(Service.m_MainConnection);
        if (!rs.OpenQuery(ReplaceFilterMacro(grid.Ctrl, QString())) || !rs.IsOpen()) {
            // A name no control answered is no statement: its element stays empty.
            if (grid.Ctrl.contains(u' '))
                Refused = FailedSourceText(rs);
            return;
        }
        QString criterion;
        if (grid.Key.isEmpty() && grid.Val.isEmpty()) {
            criterion = filter;
        } else if (!grid.Key.isEmpty()) {
            const QString key = grid.Key.toLower();
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                const QString column = rs.GetFieldName(i);
                if (column.toLower() != key)
                    continue;
                const std::optional<QString> condition = WordRowCondition(column, rs.GetFieldTypeAt(i), grid.Val);
                if (!condition)
                    return;
                criterion = *condition;
                break;
            }
        }
        if (!criterion.isEmpty() && !rs.SetFilter(criterion))
            return;
        Reply.SetChildAttribute(QStringLiteral("RCNT"), QString::number(rs.GetRecordCount()));
        Reply.EnterElement();
        for (rs.MoveFirst(); !rs.IsEof() && Refused.isEmpty(); rs.MoveNext()) {
            // Each row runs the queries of the grids inside it.
            if (RequestTimeIsUp()) {
                Refused = RequestTimeUpText();
                break;
            }
            AddRow(grid, rs);
        }
        Reply.LeaveElement();
    }

    void AddRow(const GridDescription &grid, CADORecordset &rs)
    {
        if (!Counted(3 * kElementBytes))
            return;
        Reply.AddChildElement(QStringLiteral("ROW"));
        Reply.EnterElement();
        Reply.AddChildElement(QStringLiteral("COL"));
        Reply.EnterElement();
        // A column named again takes the value made for it once in this row:
        // a formula is filled and run once per row, however often the list
        // names its column, and the list stops at the request's time.
        QHash<QString, QString> made;
        for (const QString &column : grid.Columns) {
            auto value = made.constFind(column);
            if (value == made.cend()) {
                if (RequestTimeIsUp()) {
                    Refused = RequestTimeUpText();
                    break;
                }
                value = made.insert(column, ColumnValue(grid, rs, column));
            }
            // The reply holds the values of every grid's rows: they count
            // against the request's memory with the results still read.
            if (!Counted(kElementBytes + column.size() + value->size()))
                break;
            Reply.AddChildElement(XmlElementNameOf(column), *value);
        }
        Reply.LeaveElement();
        Reply.AddChildElement(QStringLiteral("CTRL"));
        Reply.EnterElement();
        for (const GridDescription &nested : grid.Children)
            AddGrid(nested, RelationFilter(nested, rs));
        Reply.LeaveElement();
        Reply.LeaveElement();
    }

    // The display text, or the result of the column's formula once its
    // "?column" words, of this column only, have been filled with that text. A
    // formula with any other "?" word left (another column's among them) is not
    // run: the display text stays (a "?" inside the value is the row's own).
    static QString ColumnValue(const GridDescription &grid, CADORecordset &rs, const QString &column)
    {
        const QString text = DisplayText(rs, column);
        const QString *formula = grid.Formulas ? grid.Formulas->Find(column) : nullptr;
        if (!formula)
            return text;
        QString script = *formula;
        const auto ownText = [&](const QString &name) -> std::optional<QString> {
            return name == column && rs.FieldExists(name) ? std::optional<QString>(text) : std::nullopt;
        };
        if (!FillParams(script, ParamTarget::Script, ownText))
            return text;
        return EvalJavaScript(script);
    }

    static QString DisplayText(CADORecordset &rs, const QString &column)
    {
        return rs.FieldExists(column) ? rs.GetFieldDisplayText(column, 2, 0) : QString();
    }

    // The conditions that tie a nested grid to the current row; none when a
    // pair names no column of the row or its value cannot stand in it.
    static std::optional<QString> RelationFilter(const GridDescription &grid, CADORecordset &rs)
    {
        if (!grid.RelationsRead)
            return std::nullopt;
        QStringList conditions;
        for (const auto &[parent, column] : grid.Relations) {
            if (!rs.FieldExists(parent))
                return std::nullopt;
            // The parent's exact value (a number with every digit, a text
            // without padding), never the display text with six decimals.
            const std::optional<QString> condition = WordRowCondition(
                column, rs.GetFieldType(parent), StoredHeldValue(rs, parent).value_or(HeldValue()));
            if (!condition)
                return std::nullopt;
            conditions << *condition;
        }
        return conditions.join(QStringLiteral(" and "));
    }

    // Whether the reply may grow by `bytes` more: false, with the refusal,
    // once it would pass the request's memory.
    bool Counted(int64_t bytes)
    {
        if (!Refused.isEmpty())
            return false;
        BuiltBytes += bytes;
        return Built.hold(BuiltBytes, &Refused);
    }

    // What an element holds besides its name and text.
    static constexpr int64_t kElementBytes = 16;

    static QString FailedSourceText(CADORecordset &rs)
    {
        const QString why = rs.GetLastErrorText();
        return why.isEmpty() ? LastDatabaseError() : why;
    }

    CDataService &Service;
    CXmlDoc Reply;
    platform::ResultMeasure Built;
    int64_t BuiltBytes = 0;
    QString Refused;
};

} // namespace

std::optional<QString> WordRowCondition(const QString &column, int adoType, const HeldValue &held)
{
    if (!IsSqlName(column))
        return std::nullopt;
    if (held.IsNull())
        return column + QStringLiteral("=NULL");
    const QString value = held.EngineText();
    const platform::db::TypeClass kind = platform::db::typeClassOf(adoType);
    if (kind == platform::db::TypeClass::Text || kind == platform::db::TypeClass::Date)
        return column + u'=' + SqlQuoted(value);
    if (!IsPlainNumber(value))
        return std::nullopt;
    return column + u'=' + value;
}

void ExecuteWordData(CDataService &service, CSendData &request, CGetData &reply)
{
    CXmlDoc description;
    if (!description.SetDocText(request.TableName) || !description.FindElement())
        return;
    std::vector<GridDescription> grids;
    if (!ReadGrids(description, ReadFormulas(description, nullptr), 0, grids)) {
        reply.Message = QStringLiteral("数据描述的表格嵌套太深:最多%1层").arg(kMostGridNesting);
        return;
    }
    WordDataWriter writer(service);
    for (const GridDescription &grid : grids)
        writer.AddGrid(grid, grid.Filter);
    if (!writer.Refusal().isEmpty()) {
        reply.Message = writer.Refusal();
        return;
    }
    reply.Text2 = writer.Text();
    reply.Status = ReplyStatus::Succeeded;
}
