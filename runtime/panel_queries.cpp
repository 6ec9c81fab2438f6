#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/fuzzy_condition.h"
#include "runtime/input_assist_window.h"
#include "runtime/panel_grid.h"

#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/result_rows.h"
#include "core/split_head.h"
#include "core/word_substitution.h"
#include "core/xml_stream_writer.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "shell/frame_dialogs.h"

#include <QWidget>

namespace {

// The grid of a registry entry, or null when the entry is no live grid.
const PanelGrid *GridOf(const QWidget *control)
{
    if (!control || GetControlTypeCode(control) != CONTROL_GRID)
        return nullptr;
    return dynamic_cast<const PanelGrid *>(control);
}

// A query source document: "SQL", "FILTER", "DATALIST", "DATAKEY", "DATAKEYVAL",
// "RELATION", in this order, "CONDITION" when it is not empty, and "VALUES" (a
// grid's master values that went beside its query) when it is not empty.
void WriteQuerySource(XmlStreamWriter &document, const QString &sql, const QString &filter, const QString &list,
                      const QString &key, const QString &keyValue, const QString &relation,
                      const QString &condition = QString(), const QString &values = QString())
{
    document.AddElement(u"SQL", sql);
    document.AddElement(u"FILTER", filter);
    document.AddElement(u"DATALIST", list);
    document.AddElement(u"DATAKEY", key);
    document.AddElement(u"DATAKEYVAL", keyValue);
    document.AddElement(u"RELATION", relation);
    if (!condition.isEmpty())
        document.AddElement(u"CONDITION", condition);
    if (!values.isEmpty())
        document.AddElement(u"VALUES", values);
}

} // namespace

LRESULT PanelHost::RunFuzzyQuery(const ControlCommandRecord &record)
{
    QString filled;
    const FuzzyCondition outcome = FillFuzzyCondition(
        record, [this](const QString &name) { return AskNamedValue(window_, name); }, {}, &filled);
    if (outcome == FuzzyCondition::Empty) {
        platform::messageBox(window_, QStringLiteral("模糊查询不能为空"), QStringLiteral("警告"), platform::MB_OK);
        return 0;
    }
    // The condition goes into the request beside the query: one whose parameter no
    // control answered, or whose value could not stand where its word is, would
    // reach the database with its "?" in it, so it is refused as the grid does. A
    // "?" in a value is the user's own.
    if (outcome == FuzzyCondition::Unfilled) {
        platform::messageBox(window_, QStringLiteral("SQL语句参数不全,退出访问!"), QStringLiteral("警告"),
                             platform::MB_OK);
        return 0;
    }
    RequestExtraText = filled;
    RequestData(false);
    return 1;
}

LRESULT PanelHost::CollectNamedValues(ControlCommandRecord &record)
{
    QString list = record.value;
    record.value.clear();
    if (list.isEmpty())
        return 0;
    XmlStreamWriter document(QStringLiteral("Contents"));
    while (!list.isEmpty()) {
        QString entry = SplitHead(list, QStringLiteral(";"));
        const qsizetype equals = entry.indexOf(u'=');
        const QString control = equals < 0 ? entry : entry.left(equals);
        const QString key = equals < 0 ? QString() : entry.mid(equals + 1);
        // The master's value as the database holds it, in the engine's form:
        // a number its control rounds to the program's decimals still finds
        // its lines.
        document.AddElement(u"ITEM", HeldControlValue(control).EngineText(), u"KEY", key);
    }
    record.value = document.Finish();
    return 1;
}

LRESULT PanelHost::DescribeDetailGrid(ControlCommandRecord &record)
{
    const QString name = record.value;
    record.value.clear();
    const auto &positions = RegistryPositions(name);
    if (positions.isEmpty())
        return 0;
    QWidget *control = Controls[positions.first()].Value.data();
    const PanelGrid *grid = GridOf(control);
    if (!grid)
        return 0;
    const GridQuerySource source = grid->QuerySource();
    if (source.GridType == 0 || source.LevelRelationDealWith == 0 || source.RelationRegulation.isEmpty())
        return 0;
    XmlStreamWriter document(QStringLiteral("Contents"));
    document.AddElement(u"ID", QString::number(NodeID));
    document.AddElement(u"CTRLNAME", name);
    document.AddElement(u"DATALIST", source.DataList);
    // The values that tie the grid's rows to the record above them: for a grid
    // its master loads (its query's parameters name no column of its table),
    // the values of the master row being deleted, which need not be the row
    // whose lines it shows; else its query's parameters. A document that does
    // not parse leaves FIELDITEM empty, so that nothing is deleted.
    const QString links = source.LinkMode != 0 ? dynamic_cast<PanelGrid *>(control)->MasterValuesNow()
                                               : source.ParamDocument;
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(links, QStringLiteral("KEY"), &items))
        items.clear();
    document.BeginElement(u"FIELDITEM");
    for (const auto &[key, text] : items)
        document.AddElement(u"ITEM", text, u"KEY", key);
    document.EndElement();
    record.value = document.Finish();
    return 1;
}

LRESULT PanelHost::OpenInputAssist(ControlCommandRecord &record)
{
    if (!InputAssistWindow) {
        const InputAssistMaker make = InputAssistMakerOf();
        if (!make) {
            ShowNotAvailable(QStringLiteral("输入助手"));
            return 0;
        }
        InputAssistWindow = make(window_);
    }
    record.param = InputAssistWindow.data();
    return 1;
}

LRESULT PanelHost::ClearNamesakes(const ControlCommandRecord &record)
{
    const QObject *sender = record.param.data();
    // A copy: a control that takes its empty value may send further commands.
    const KeyValueArray controls = TopControls;
    for (const KeyValueItem &item : controls) {
        QWidget *control = item.Value.data();
        if (item.Name != record.target || !control || control == sender)
            continue;
        ControlCommandRecord empty;
        SendDataChange(control, CMD_SET_VALUE, &empty);
    }
    return 1;
}

LRESULT PanelHost::DescribeDataSource(ControlCommandRecord &record) const
{
    XmlStreamWriter document(QStringLiteral("Contents"));
    document.AddElement(u"LIST", DataList);
    document.AddElement(u"KEY", DataKeyField);
    // The key's type lets a detail grid name this record in its requests.
    document.AddElement(u"VAL", CurrentKeyValue, u"TYPE", QString::number(KeyColumnType()));
    record.value = document.Finish();
    return 1;
}

LRESULT PanelHost::DescribeQuerySource(ControlCommandRecord &record) const
{
    if (record.target.isEmpty())
        return 0;
    XmlStreamWriter document(QStringLiteral("Contents"));
    if (record.target == Name) {
        WriteQuerySource(document, SQLText, QString(), DataList, DataKeyField, CurrentKeyValue, QString());
        record.value = document.Finish();
        return 1;
    }
    const auto &positions = RegistryPositions(record.target);
    const QWidget *control = positions.isEmpty() ? nullptr : Controls[positions.first()].Value.data();
    const int kind = control ? GetControlTypeCode(control) : CONTROL_NONE;
    if (kind == (IsDialog() ? CONTROL_PANEL : CONTROL_FORM)) {
        const QString sql = IsDialog() ? ReplaceFilterMacro(SQLText, RequestExtraText) : SQLText;
        WriteQuerySource(document, sql, QString(), DataList, DataKeyField, CurrentKeyValue, QString());
    } else if (const PanelGrid *grid = GridOf(control)) {
        const GridQuerySource source = grid->QuerySource();
        if (source.GridType != 0) {
            // A detail grid's query as designed: a report fills its words from each
            // master record, and only then puts the filter condition, which holds
            // the user's values, in place of its "Filter()" (ReportDataSetQuery).
            // The login's words are no record's: they go in here, before any value,
            // as the grid's own load puts them in.
            QString designed = source.SQLText;
            ReplaceIdentityWords(designed);
            WriteQuerySource(document, designed, QString(), source.DataList, source.DataKeyField,
                             source.CurrentKeyValue, source.RelationRegulation, source.FilterText);
        } else {
            // The rows it shows: with the master's values its load sent beside
            // the query, when they did not go into it.
            WriteQuerySource(document, ReplaceFilterMacro(source.LoadedSql, source.FilterText), source.FilterText,
                             source.DataList, source.DataKeyField, source.CurrentKeyValue, QString(), QString(),
                             source.ShownValues);
        }
    }
    record.value = document.Finish();
    return 1;
}
