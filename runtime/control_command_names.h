#pragma once

#include <QList>
#include <QString>

// The designer's vocabulary of control commands: the caption each code has in the
// message-type lists, and which receivers each of the two message editors offers it
// for. The stored value of a configured message is always the code.

// The caption of a code ("保存" for 3); empty for internal codes.
QString ControlCommandName(int code);

enum class MessageEditor {
    Button,  // the messages of a button
    Control, // the messages of any other control or of the panel
};

// Whether the editor offers the code for a receiver of that kind (ControlTypeCode).
bool IsCommandOffered(int code, int receiverKind, MessageEditor editor);

// The codes the editor offers for a receiver of that kind, in code order.
QList<int> OfferedCommands(int receiverKind, MessageEditor editor);
