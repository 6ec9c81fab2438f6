// The record as the panel read it, column by column, and what a save makes of
// it: an update sends every field with the value it was read with, and the
// executor writes only those the user changed, so that it neither puts back
// what another user changed in the other fields nor overwrites what another
// user changed in the same one; triggers and messages still see every field.
#include "runtime/panel_host.h"

#include "core/result_rows.h"
#include "core/xml_doc.h"
#include "data/values_as_read.h"

void PanelHost::NoteLoadedValue(const QString &column, const QString &stored)
{
    loadedValues_.insert(column, LoadedValue{GetControlValue(column), stored});
}

PanelHost::SavedField PanelHost::FieldToSave(const QString &column) const
{
    SavedField field;
    field.Shown = GetControlValue(column);
    field.Value = field.Shown;
    const auto loaded = loadedValues_.constFind(column);
    if (loaded == loadedValues_.cend())
        return field;
    field.Read = true;
    field.AsRead = loaded->Stored;
    if (loaded->Shown == field.Shown)
        field.Value = loaded->Stored;
    return field;
}

HeldValue PanelHost::HeldControlValue(const QString &name) const
{
    return HeldAsShown(name, GetControlValue(name));
}

HeldValue PanelHost::HeldAsShown(const QString &name, const QString &shown) const
{
    const auto loaded = loadedValues_.constFind(name);
    if (loaded == loadedValues_.cend() || loaded->Shown != shown)
        return shown;
    // Result documents name the columns in upper case, the design as it likes.
    for (const ColumnEntry &column : Columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return HeldValue::OfDocumentText(column.Type, loaded->Stored);
    return loaded->Stored;
}

void PanelHost::GiveRecordValues(const QString &document)
{
    givenValues_.clear();
    QList<QPair<QString, QString>> items;
    ReadKeyedItems(document, QStringLiteral("KEY"), &items);
    for (const auto &[name, text] : items) {
        SetControlValue(name, text);
        givenValues_.insert(name, LoadedValue{GetControlValue(name), text});
    }
}

QString PanelHost::HandedBackValue(const QString &name) const
{
    const QString shown = GetControlValue(name);
    const auto given = givenValues_.constFind(name);
    return given != givenValues_.cend() && given->Shown == shown ? given->Stored : shown;
}

void PanelHost::AddSavedItem(CXmlDoc &document, const QString &column, const SavedField &field, bool update,
                             QHash<QString, LoadedValue> *written)
{
    document.AddChildElement(QStringLiteral("ITEM"), field.Value);
    document.SetChildAttribute(QStringLiteral("KEY"), column);
    if (update && field.Read)
        document.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), field.AsRead);
    // A field left alone keeps its value as read: what another user saved in it
    // meanwhile is still theirs, and the user's own later change is compared
    // with what the user saw.
    if (!update || !field.Read || field.Value != field.AsRead)
        written->insert(column, LoadedValue{field.Shown, field.Value});
}

void PanelHost::TakeSavedValues(const QString &storedRows)
{
    ResultRow stored;
    CXmlDoc rows;
    if (!storedRows.isEmpty() && rows.SetDocText(storedRows) && rows.FindElement()
        && rows.FindChildElement(QStringLiteral("ROW")))
        stored = ReadRowValues(rows);
    for (auto saved = savedValues_.cbegin(); saved != savedValues_.cend(); ++saved) {
        const auto held = stored.constFind(saved.key());
        loadedValues_.insert(saved.key(), LoadedValue{saved->Shown, held != stored.cend() ? *held : saved->Stored});
    }
    savedValues_.clear();
}
