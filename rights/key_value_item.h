#pragma once

#include "core/growable_array.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The common list entry of panels and dialogs: a name, the object it stands for
// and a text. Panel hosts keep their created controls as such entries.
//
// The object is held by a guarded reference rather than a number: an entry whose
// control was destroyed reads as null, so a control that is gone is never reached.
// The entry never owns the object; destroying an entry leaves the control alone.
struct KeyValueItem {
    QString Name;
    QPointer<QWidget> Value;
    QString Text;
};

using KeyValueArray = GrowableArray<KeyValueItem>;
