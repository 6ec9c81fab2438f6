#include "data/word_data_request.h"

#include "data/values_as_read.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/text_room.h"
#include "core/xml_names.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/eval_java_script.h"
#include "data/last_database_error.h"
#include "data/request_query.h"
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
    // A grid's rows at the top: the filter and the master's values
    // ("Contents"/"ITEM"/"KEY") they are shown with.
    QString Filter;
    QString Values;
    // The column names of Field ("name:caption;..."), and the pairs of
    // Related ("parent=column;..."), taken apart once; RelationsRead is false
    // when a pair has no "=".
    QStringList Columns;
    QList<QPair<QString, QString>> Relations;
    bool RelationsRead = true;
    std::shared_ptr<const FormulaScope> Formulas;
    std::vector<GridDescription> Children;
};

// What the description read from the request holds (its grids' texts, lists
// and formulas) counts in the request's memory as it is read: a description
// that would not fit stops being read, and the request is refused.
using DescriptionMeasure = platform::GrowingMeasure;

// The parts of a ";" list, each read in place: the list is never split into
// texts of its own. Stops when `take` answers false.
template <typename Take>
bool ForEachListed(QStringView list, const Take &take)
{
    for (qsizetype from = 0; from < list.size();) {
        qsizetype to = list.indexOf(u';', from);
        if (to < 0)
            to = list.size();
        const QStringView part = list.sliced(from, to - from);
        from = to + 1;
        if (!part.isEmpty() && !take(part))
            return false;
    }
    return true;
}

// The formulas of the current element's "FIELDSET" over the outer ones; the
// outer scope itself when it has none. Null when they would not fit.
std::shared_ptr<const FormulaScope> ReadFormulas(CXmlDoc &doc, const std::shared_ptr<const FormulaScope> &outer,
                                                 DescriptionMeasure &measure, bool *fitted)
{
    doc.ResetChildPos();
    std::shared_ptr<const FormulaScope> formulas = outer;
    if (doc.FindChildElement(QStringLiteral("FIELDSET"))) {
        auto scope = std::make_shared<FormulaScope>();
        scope->Outer = outer;
        doc.EnterElement();
        while (doc.FindChildElement()) {
            const int pos = doc.ChildPos();
            const QString name = doc.GetTagNameAt(pos);
            const QString formula = doc.GetTextAt(pos);
            if (!measure.add(platform::kHashEntryBytes + platform::listedTextBytes(name.size())
                             + platform::listedTextBytes(formula.size()))) {
                *fitted = false;
                break;
            }
            scope->Own.insert(name, formula);
        }
        doc.LeaveElement();
        formulas = std::move(scope);
    }
    doc.ResetChildPos();
    return formulas;
}

// Why a description could not be read whole.
enum class DescriptionFault { None, TooDeep, TooLarge };

// The "GRID" children of the current element, `depth` grids deep: stops at
// one that nests deeper than kMostGridNesting, or when what is read would not
// fit into the request's memory.
DescriptionFault ReadGrids(CXmlDoc &doc, const std::shared_ptr<const FormulaScope> &formulas, int depth,
                           std::vector<GridDescription> &grids, DescriptionMeasure &measure)
{
    while (doc.FindChildElement(QStringLiteral("GRID"))) {
        if (depth >= kMostGridNesting)
            return DescriptionFault::TooDeep;
        GridDescription grid;
        grid.Field = doc.GetChildAttribute(QStringLiteral("FIELD"));
        grid.Ctrl = doc.GetChildAttribute(QStringLiteral("CTRL"));
        grid.Key = doc.GetChildAttribute(QStringLiteral("Key"));
        grid.Val = doc.GetChildAttribute(QStringLiteral("Val"));
        grid.Dot = doc.GetChildAttribute(QStringLiteral("DOT"));
        grid.Split = doc.GetChildAttribute(QStringLiteral("SPLIT"));
        grid.Related = doc.GetChildAttribute(QStringLiteral("Related"));
        grid.Filter = doc.GetChildAttribute(QStringLiteral("Filter"));
        grid.Values = doc.GetChildAttribute(QStringLiteral("Values"));
        int64_t texts = int64_t(sizeof(GridDescription));
        for (const QString *text : {&grid.Field, &grid.Ctrl, &grid.Key, &grid.Val, &grid.Dot, &grid.Split, &grid.Related,
                                  &grid.Filter, &grid.Values})
            texts += platform::textBytes(text->size());
        if (!measure.add(texts))
            return DescriptionFault::TooLarge;
        // Each column name counts as it is listed, with the list's room.
        const bool listed = ForEachListed(grid.Field, [&](QStringView item) {
            const qsizetype colon = item.indexOf(u':');
            const QStringView column = colon < 0 ? item : item.first(colon);
            if (column.isEmpty())
                return true;
            if (grid.Columns.size() == grid.Columns.capacity()
                && !measure.add(int64_t(std::max<qsizetype>(grid.Columns.capacity(), 4)) * int64_t(sizeof(QString))))
                return false;
            grid.Columns << column.toString();
            return measure.add(platform::textBytes(column.size()));
        });
        if (!listed)
            return DescriptionFault::TooLarge;
        const bool related = ForEachListed(grid.Related, [&](QStringView pair) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq < 0) {
                grid.RelationsRead = false;
                return false;
            }
            if (!measure.add(2 * int64_t(sizeof(QString)) + platform::textBytes(pair.size())))
                return false;
            grid.Relations.append({pair.left(eq).toString(), pair.sliced(eq + 1).toString()});
            return true;
        });
        if (!related && grid.RelationsRead)
            return DescriptionFault::TooLarge;
        doc.EnterElement();
        bool fitted = true;
        grid.Formulas = ReadFormulas(doc, formulas, measure, &fitted);
        const DescriptionFault inner =
            fitted ? ReadGrids(doc, grid.Formulas, depth + 1, grid.Children, measure) : DescriptionFault::TooLarge;
        doc.LeaveElement();
        if (inner != DescriptionFault::None)
            return inner;
        grids.push_back(std::move(grid));
    }
    return DescriptionFault::None;
}

class WordDataWriter {
public:
    explicit WordDataWriter(CDataService &service) : Service(service) { Reply.AddSiblingElement(QStringLiteral("WORD")); }

    // `values` are the master's values of a grid at the top, which go with its
    // filter as a query's do; a grid inside another takes the row's relation.
    void AddGrid(const GridDescription &grid, const std::optional<QString> &filter, const QString &values = {})
    {
        // A grid inside another is written once per row around it: the reply
        // counts what its element copies in the request's memory as it grows.
        if (!Fits(Reply.AddChildElement(QStringLiteral("GRID"))
                  && Reply.SetChildAttribute(QStringLiteral("FIELD"), grid.Field)
                  && Reply.SetChildAttribute(QStringLiteral("DOT"), grid.Dot)
                  && Reply.SetChildAttribute(QStringLiteral("SPLIT"), grid.Split)))
            return;
        if (filter)
            FillGrid(grid, *filter, values);
    }

    // The reply's text, handed over (it stays counted until the request ends).
    QString TakeText() { return Reply.TakeDocText(); }
    // Why the reply was not made whole: it would not fit into the request's memory.
    const QString &Refusal() const { return Refused; }

private:
    // Selects the grid's rows: by its key and value when it names a key, else
    // by the filter. Rows that cannot be selected leave the element empty
    // rather than answering every row of the query; a statement that fails
    // fails the reply with the engine's words, so no export is filled with
    // less than it asked for. A panel's own query comes as the panel holds it:
    // its "Filter()" (outside literals) reads as every query's does.
    void FillGrid(const GridDescription &grid, const QString &filter, const QString &values)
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
            // The master's values and the filter as the grid's load sent them
            // beside its query, read as the query runner reads them.
            CSendData shown;
            shown.Text16 = filter;
            shown.Text17 = values;
            bool refused = false;
            criterion = BuildRequestFilter(shown, rs, &refused);
            if (refused)
                return;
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
        if (!Fits(Reply.SetChildAttribute(QStringLiteral("RCNT"), QString::number(rs.GetRecordCount()))))
            return;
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
        if (!Fits(Reply.AddChildElement(QStringLiteral("ROW"))))
            return;
        Reply.EnterElement();
        if (!Fits(Reply.AddChildElement(QStringLiteral("COL")))) {
            Reply.LeaveElement();
            return;
        }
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
            // in the request's memory with the results still read.
            if (!Fits(Reply.AddChildElement(XmlElementNameOf(column), *value)))
                break;
        }
        Reply.LeaveElement();
        if (!Fits(Reply.AddChildElement(QStringLiteral("CTRL")))) {
            Reply.LeaveElement();
            return;
        }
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
        // The filled formula counts in the request's memory while it is
        // filled and run: a word repeated takes the value as often.
        TextRoom filled;
        ParamFillRules rules;
        rules.room = &filled;
        if (!FillParams(script, ParamTarget::Script, ownText, rules))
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

    // Whether the reply grew: false, with the refusal, once it would not fit
    // into the request's memory (or the request stopped for it otherwise).
    bool Fits(bool grew)
    {
        if (!Refused.isEmpty())
            return false;
        if (!grew || !platform::requestMemoryRefusal().isEmpty())
            Refused = platform::requestMemoryRefusal();
        return grew && Refused.isEmpty();
    }

    static QString FailedSourceText(CADORecordset &rs)
    {
        const QString why = rs.GetLastErrorText();
        return why.isEmpty() ? LastDatabaseError() : why;
    }

    CDataService &Service;
    CXmlDoc Reply;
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
    DescriptionMeasure measure;
    bool fitted = true;
    const std::shared_ptr<const FormulaScope> formulas = ReadFormulas(description, nullptr, measure, &fitted);
    const DescriptionFault fault =
        fitted ? ReadGrids(description, formulas, 0, grids, measure) : DescriptionFault::TooLarge;
    if (fault == DescriptionFault::TooDeep) {
        reply.Message = QStringLiteral("数据描述的表格嵌套太深:最多%1层").arg(kMostGridNesting);
        return;
    }
    if (fault == DescriptionFault::TooLarge) {
        reply.Message = platform::requestMemoryRefusal();
        return;
    }
    WordDataWriter writer(service);
    for (const GridDescription &grid : grids)
        writer.AddGrid(grid, grid.Filter, grid.Values);
    if (!writer.Refusal().isEmpty()) {
        reply.Message = writer.Refusal();
        return;
    }
    reply.Text2 = writer.TakeText();
    reply.Status = ReplyStatus::Succeeded;
}
