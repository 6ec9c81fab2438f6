#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/panel_grid.h"
#include "runtime/route_by_name.h"

#include "core/result_rows.h"
#include "core/sql_literal.h"
#include "platform/db/engine_names.h"

#include <QWidget>

#include <utility>

namespace {

// A target split at the first `separator` that stands after its first character.
struct SplitTarget {
    QString name;
    QString part;
};

SplitTarget SplitAt(const QString &target, QChar separator, bool wholeAsPart)
{
    const qsizetype at = target.indexOf(separator);
    if (at > 0)
        return {target.left(at), target.mid(at + 1)};
    return {target, wholeAsPart ? target : QString()};
}

// A get asks with the name as part when there is no part ("Name" asks "Name").
SplitTarget GetTarget(const QString &target)
{
    return SplitAt(target, u':', true);
}

SplitTarget SetTarget(const QString &target)
{
    return SplitAt(target, u'-', false);
}

QString AskValue(QWidget *control, const SplitTarget &target)
{
    if (!control)
        return QString();
    ControlCommandRecord record;
    record.target = target.name;
    record.part = target.part;
    SendDataChange(control, CMD_GET_VALUE, &record);
    return record.value;
}

// Whether the control of that name answers to `name`: its own name, or the
// first 63 bytes of it that PostgreSQL keeps of a column's name.
bool ControlGoesBy(const QString &control, const QString &name)
{
    return control == name || (control.size() > name.size() && platform::db::postgresName(control) == name);
}

} // namespace

const QVarLengthArray<qsizetype, 2> &PanelHost::RegistryPositions(const QString &name) const
{
    static const QVarLengthArray<qsizetype, 2> none;
    if (indexedControls_ == Controls.GetSize()) {
        const auto found = namePositions_.constFind(name);
        if (found == namePositions_.cend())
            return none;
        bool current = true;
        for (const qsizetype position : *found)
            current = current && position < Controls.GetSize() && ControlGoesBy(Controls[position].Name, name);
        if (current)
            return *found;
    }
    namePositions_.clear();
    for (qsizetype i = 0; i < Controls.GetSize(); ++i)
        namePositions_[Controls[i].Name].append(i);
    // PostgreSQL keeps the first 63 bytes of a column's name, and a query names
    // the column so: a control named after the whole name is found by that
    // name too, unless a control bears it itself.
    QHash<QString, QVarLengthArray<qsizetype, 2>> cutNames;
    for (qsizetype i = 0; i < Controls.GetSize(); ++i) {
        const QString &whole = Controls[i].Name;
        if (whole.size() <= platform::db::kPostgresNameBytes / 3)
            continue;
        const QString cut = platform::db::postgresName(whole);
        if (cut.size() < whole.size())
            cutNames[cut].append(i);
    }
    for (auto it = cutNames.cbegin(); it != cutNames.cend(); ++it) {
        if (!namePositions_.contains(it.key()))
            namePositions_.insert(it.key(), it.value());
    }
    indexedControls_ = Controls.GetSize();
    const auto found = namePositions_.constFind(name);
    return found == namePositions_.cend() ? none : *found;
}

QString PanelHost::GetControlValue(const QString &target) const
{
    const SplitTarget split = GetTarget(target);
    const auto &positions = RegistryPositions(split.name);
    // The first control of the name answers, or nobody does when it is gone.
    return positions.isEmpty() ? QString() : AskValue(Controls[positions.first()].Value.data(), split);
}

QString PanelHost::GetTopLevelControlValue(const QString &target) const
{
    return AskFirstNamedValue(TopControls, target);
}

void PanelHost::SetControlValue(const QString &target, const QString &value)
{
    const SplitTarget split = SetTarget(target);
    // A copy: a control that acts on its new value may send further values.
    const QVarLengthArray<qsizetype, 2> positions = RegistryPositions(split.name);
    for (const qsizetype position : positions) {
        if (position >= Controls.GetSize())
            break;
        ControlCommandRecord record;
        record.target = split.name;
        record.part = split.part;
        record.value = value;
        record.delivered = 1;
        SendDataChange(Controls[position].Value.data(), CMD_SET_VALUE, &record);
    }
}

void PanelHost::ClearRecordControls()
{
    // Whatever answers the record shown so far still brings belongs to it.
    NextRecordTurn();
    const QList<ColumnEntry> columns = Columns;
    for (const ColumnEntry &column : columns) {
        const QVarLengthArray<qsizetype, 2> positions = RegistryPositions(column.Name);
        for (const qsizetype position : positions) {
            if (position >= Controls.GetSize())
                break;
            QWidget *control = Controls[position].Value.data();
            if (!control)
                continue;
            ControlCommandRecord record;
            record.target = column.Name;
            SendDataChange(control, CMD_SET_VALUE, &record);
        }
    }
    CurrentKeyValue.clear();
    loadedValues_.clear();
}

int PanelHost::KeyColumnType() const
{
    // Result documents name the columns in upper case, the design as it likes.
    for (const ColumnEntry &column : Columns)
        if (column.Name.compare(DataKeyField, Qt::CaseInsensitive) == 0)
            return column.Type;
    return 0;
}

QString PanelHost::CurrentKeyLiteral() const
{
    return SqlKeyLiteral(CurrentKeyValue, KeyColumnType());
}

LRESULT PanelHost::SetValuesFromDocument(const QString &document)
{
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(document, QStringLiteral("KEY"), &items))
        return 0;
    for (const auto &[key, text] : items)
        SetControlValue(key, text);
    return 1;
}

void PanelHost::PushKeyedItems(const QString &document, bool takeKey)
{
    QList<QPair<QString, QString>> items;
    ReadKeyedItems(document, QStringLiteral("KEY"), &items);
    for (const auto &[key, text] : items) {
        SetControlValue(key, text);
        if (takeKey && key == DataKeyField)
            TakeRecordKey(text);
    }
}

void PanelHost::TakeRecordKey(const QString &key)
{
    const QString before = std::exchange(CurrentKeyValue, key);
    if (before == key)
        return;
    for (qsizetype i = 0; i < Controls.GetSize(); ++i) {
        if (auto *grid = dynamic_cast<PanelGrid *>(Controls[i].Value.data()))
            grid->FollowRecordKey(before, key);
    }
}
