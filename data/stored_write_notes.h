#pragma once

#include <QString>
#include <QStringList>

// What a request's stored writes left undone after their commit (messages
// the outbox did not take): the write stands, so its reply says what was
// stored and what was not. One account per request on its thread, opened by
// the executor around each request's handler; whoever finishes a write notes
// into it, and the executor puts it into the reply, whichever handler wrote.
class StoredWriteNotes {
public:
    StoredWriteNotes();
    ~StoredWriteNotes();
    StoredWriteNotes(const StoredWriteNotes &) = delete;
    StoredWriteNotes &operator=(const StoredWriteNotes &) = delete;

    bool IsEmpty() const { return Notes.isEmpty(); }
    // The reply's words: "数据已保存;" and what was not done, then what the
    // handler said (`said`) if anything.
    QString ReplyText(const QString &said) const;

private:
    friend void NoteAfterCommit(const QString &text);
    QStringList Notes;
    StoredWriteNotes *Previous;
};

// Notes what a write that committed left undone, in the calling thread's
// request's account; nothing outside one, or for an empty text.
void NoteAfterCommit(const QString &text);
