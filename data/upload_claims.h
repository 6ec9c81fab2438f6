#pragma once

#include <QString>
#include <QtGlobal>

// Uploads waiting in "Temporary" for the row that will keep them. Each belongs
// to the login that uploaded it (its token; 0 for a client on its own
// database) and is claimed by that login only, once: no other client can move
// someone else's upload into a row of its own. Process-wide, safe from any
// thread; the oldest are forgotten past a great many.

void RegisterUpload(const QString &storedName, qint32 owner);
// True when the upload was the owner's and unclaimed; it is then claimed.
bool ClaimUpload(const QString &storedName, qint32 owner);
// Gives a claim back (the write that claimed it did not commit).
void ReturnUpload(const QString &storedName, qint32 owner);
