#pragma once

#include <QList>

class CDlgFile;

// Which slots of a design record a control kind carries: the kind-specific integers
// (5 to 18), strings (1 to 35, 1 the name) and trailing integers (1 to 6), counted
// as the archive orders them, and whether it carries its font (face, height,
// weight, colour), its picture (image block 1) and child records. Every record
// also carries its kind and its rectangle (integers 1 to 4).
struct DesignSlots {
    QList<int> Integers;
    QList<int> Strings;
    QList<int> Trailing;
    bool Font = false;
    bool Image = false;
    bool Children = false; // group box, tab control (its pages) and tab page
};

// The slots of a kind; nothing but kind and rectangle for kinds without a row (0,
// 16 to 19, 23 and unknown codes).
const DesignSlots &DesignSlotsOf(int kind);

// Copies the slots `kind` carries, children aside, from one record into another.
void CopyDesignSlots(int kind, const CDlgFile &from, CDlgFile &to);
