/*
 * Runs the panel's check list. Items come from the fixed list in DataCommand, from its query, from
 * the panel's initial list or from a replacing command; the query is waited for at creation and
 * taken from the reply on a reload. Each refill first saves the current value into keptParts_ and
 * empties the list, so the new items take back the ticks the value names. keptParts_ is the state
 * the value and the items share: SetValue, AppendItems and the check commands read or change it.
 */
#include "controls/check_list_box_ch.h"

#include "controls/option_texts.h"
#include "controls/query_params.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"

CCheckListBoxCh::CCheckListBoxCh(QWidget *parent) : QListWidget(parent), RuntimeControl(this, CONTROL_CHECKLIST)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUniformItemSizes(true);
}

void CCheckListBoxCh::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    DataCommand = DesignS(record, 1);
}

void CCheckListBoxCh::OnCreated()
{
    ApplyFont(LogFont);
    FillItems(true);
}

QStringList CCheckListBoxCh::ItemTexts() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts.append(item(i)->text());
    return texts;
}

QStringList CCheckListBoxCh::ValueParts() const
{
    QStringList parts;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem *entry = item(i);
        // An item with empty text is never part of the value, even when ticked.
        if (entry->checkState() == Qt::Checked && !entry->text().isEmpty())
            parts.append(entry->text());
    }
    return parts + keptParts_;
}

QString CCheckListBoxCh::Value() const
{
    return ValueParts().join(u';');
}

void CCheckListBoxCh::SetValue(const QString &value)
{
    // The items another value ticked are unticked: the list shows this one alone.
    CheckAll(false);
    keptParts_.clear();
    for (const QString &part : value.split(u';', Qt::SkipEmptyParts)) {
        int i = 0;
        // Ticked items are passed over, so repeated parts tick repeated items. Example: with items
        // a, a, b, the value "a;a;c" ticks both a items and keeps "c"; with a single a item, the
        // second "a" is kept.
        while (i < count() && (item(i)->text() != part || item(i)->checkState() == Qt::Checked))
            ++i;
        if (i < count())
            item(i)->setCheckState(Qt::Checked);
        else
            keptParts_.append(part);
    }
}

void CCheckListBoxCh::CheckAll(bool check)
{
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

bool CCheckListBoxCh::HasQuery() const
{
    return IsQueryText(DataCommand);
}

void CCheckListBoxCh::AppendItems(const QStringList &texts)
{
    for (const QString &text : texts) {
        auto *entry = new QListWidgetItem(text);
        entry->setFlags(ItemFlags());
        // A part of the value that waited for its item is shown by it from now on.
        const bool named = !text.isEmpty() && keptParts_.removeOne(text);
        entry->setCheckState(named ? Qt::Checked : Qt::Unchecked);
        addItem(entry);
    }
}

void CCheckListBoxCh::ClearItemsKeepingValue()
{
    // The value is read before clear() takes the items away; afterwards it lives only in
    // keptParts_.
    keptParts_ = ValueParts();
    clear();
    // Items a fill still out would bring are those of the list as it was: the
    // parameters they were asked with may have changed since.
    DropOwnReplies(ReplyItems);
}

Qt::ItemFlags CCheckListBoxCh::ItemFlags() const
{
    // A list made read-only shows its ticks and takes none from the user.
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return readOnly_ ? shown : shown | Qt::ItemIsUserCheckable;
}

void CCheckListBoxCh::AddNewItems(const QStringList &texts)
{
    AppendItems(NewOptionTexts(ItemTexts(), texts));
}

void CCheckListBoxCh::FillItems(bool wait)
{
    ClearItemsKeepingValue();
    if (DataCommand.isEmpty())
        return;
    if (!HasQuery()) {
        // The fixed list as written, repeats included.
        AppendItems(DataCommand.split(u';', Qt::SkipEmptyParts));
        return;
    }
    QString sql = DataCommand;
    // When the panel cannot fill the query's parameters, the list stays empty and the value stays
    // kept.
    if (!FillParamsFromPanel(sql))
        return;
    if (!wait) {
        SubmitOwnQuery(ReplyItems, sql, true);
        return;
    }
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = true;
    CGetData reply;
    // Items are added only when the request went through and the reply's status is 1; otherwise
    // the list stays empty.
    if (SubmitRequest(reply, request) == 1 && reply.Status == 1)
        AddNewItems(FirstColumnValues(reply.ResultXml));
}

void CCheckListBoxCh::OnOwnReply(int kind, const CGetData &reply)
{
    if (kind == ReplyItems && reply.Status == 1)
        AddNewItems(FirstColumnValues(reply.ResultXml));
}

LRESULT CCheckListBoxCh::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDATA) {
        ClearItemsKeepingValue();
        QStringList texts;
        // lParam carries a pointer to the initial list's text; a null pointer or a text that
        // cannot be read leaves the list empty, with the value kept.
        const auto *document = reinterpret_cast<const QString *>(lParam);
        if (document && ReadItemTexts(*document, &texts))
            AddNewItems(texts);
        return 0;
    }
    return RuntimeControl::OnMessage(msg, wParam, lParam);
}

LRESULT CCheckListBoxCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RELOAD:
    case CMD_REFRESH_OPTIONS:
        FillItems(false);
        return 1;
    case CMD_REPLACE_ITEMS: {
        // The list is emptied before the value is checked, so an empty or unreadable value leaves
        // no items and reports the code as not handled.
        ClearItemsKeepingValue();
        QStringList texts;
        if (record.value.isEmpty() || !ReadItemTexts(record.value, &texts))
            return 0;
        AppendItems(texts);
        return 1;
    }
    case CMD_CHECK_ALL:
        // Reports 0 even though the ticks change; the kept parts stay in the value.
        CheckAll(true);
        return 0;
    case CMD_CHECK_NONE:
        CheckAll(false);
        keptParts_.clear();
        return 0;
    case CMD_SET_READ_ONLY:
        readOnly_ = true;
        // Existing items lose the user-check flag here; items added later get it from ItemFlags.
        for (int i = 0; i < count(); ++i)
            item(i)->setFlags(ItemFlags());
        return 1;
    case CMD_SET_VALUE:
    case CMD_GET_VALUE:
        return RuntimeControl::OnDataChange(code, record);
    // Codes other than these are not passed on to RuntimeControl.
    default:
        return 0;
    }
}
