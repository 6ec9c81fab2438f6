#pragma once

#include <QString>

// A property that names a model node holds a caption, "-" and the node id
// ("客户参数-16"), as the designer's choosers store it. The caption is the node's
// name and may hold dashes of its own ("名-2024-05-01-55"): the id is the number
// after the last "-". The id is the decimal number as the C library reads it:
// leading blanks and digits; no digits give 0.

// The number after the last "-"; 0 when the text holds no "-".
int NodeIdAfterLastDash(const QString &name);

// The number after the last "-"; a text without "-" is read whole ("16").
int NodeIdAfterLastDashOrWhole(const QString &name);

// A node id that a text begins with, as the C library reads a number ("16@..."
// is 16); 0 when the text begins with no number, or with one that is no node
// id (negative, or beyond 32 bits: "4294967298" never becomes node 2).
int LeadingNodeId(const QString &text);
