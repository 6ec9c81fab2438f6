#pragma once

#include "platform/request_memory.h"

#include <QString>

// The room of one text that grows (a document being written, a text being
// filled), counted in the calling thread's request's memory before it grows:
// the text's whole capacity, and the old block beside the new one while the
// text moves over. Outside a request it only makes room.
class TextRoom {
public:
    // Whether `text` may hold `units` in all, room made (its capacity at
    // least doubling, so that a text written piece by piece moves seldom);
    // false, the text unchanged, once that would not fit into the request's
    // memory: the request is then refused (platform::requestMemoryRefusal).
    bool Ensure(QString &text, qsizetype units);
    // As Ensure, for room the caller refuses itself when it does not fit (a
    // part of the reply said refused in the reply): false with the refusal of
    // rows, the request going on.
    bool Hold(QString &text, qsizetype units, QString *refusal);
    // Room for `units` made ahead where the request's memory takes it (an
    // estimate of what comes); nothing otherwise, and no refusal.
    void Reserve(QString &text, qsizetype units);
    // The text goes on into the request's reply: counted until the request ends.
    void Keep() { measure_.keep(); }
    void Release() { measure_.release(); }
    // Counts the text as it is now (after it was shortened or taken over).
    void Recount(const QString &text);

private:
    // Ensure (`heldRefusal` null) or Hold.
    bool make(QString &text, qsizetype units, QString *heldRefusal);

    platform::ResultMeasure measure_;
};
