#pragma once

#include "core/control_references.h"

#include <QList>

#include <functional>

class CDlgFile;

// A text of a design that names controls: its slot (the record's string, or
// the panel's) and how it names them.
struct ReferenceSlot {
    int Slot;
    ReferenceForm Form;
};

// The texts of a control kind (CONTROL_PANEL for the panel) that name controls,
// as the design record holds them (a grid's reloaded controls only while it
// binds by names).
QList<ReferenceSlot> ReferenceSlotsOf(int kind, const CDlgFile *record);

// Every such text of a stored panel design: the panel's own (the root record),
// then each control's at any depth (inside group boxes and tab pages), each
// handed over to be read or written in place.
void ForEachReferenceText(CDlgFile &root, const std::function<void(QString &text, ReferenceForm form)> &each);
