/*
 * Each StoredWriteNotes becomes its thread's current account until it is destroyed, then hands the
 * place back to the one before, so nested accounts must end in reverse order; NoteAfterCommit
 * writes to the current one.
 */
#include "data/stored_write_notes.h"

namespace {

thread_local StoredWriteNotes *t_notes = nullptr;

} // namespace

StoredWriteNotes::StoredWriteNotes()
    : Previous(t_notes)
{
    t_notes = this;
}

StoredWriteNotes::~StoredWriteNotes()
{
    t_notes = Previous;
}

QString StoredWriteNotes::ReplyText(const QString &said) const
{
    QString text = QStringLiteral("数据已保存;") + Notes.join(u'\n');
    if (!said.isEmpty())
        text += u'\n' + said;
    return text;
}

void NoteAfterCommit(const QString &text)
{
    if (t_notes && !text.isEmpty())
        t_notes->Notes << text;
}
