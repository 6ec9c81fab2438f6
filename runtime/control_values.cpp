#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/route_by_name.h"

#include "core/result_rows.h"
#include "core/sql_literal.h"

#include <QWidget>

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
            current = current && position < Controls.GetSize() && Controls[position].Name == name;
        if (current)
            return *found;
    }
    namePositions_.clear();
    for (qsizetype i = 0; i < Controls.GetSize(); ++i)
        namePositions_[Controls[i].Name].append(i);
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
            CurrentKeyValue = text;
    }
}
