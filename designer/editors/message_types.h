#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What choosing a message type does to the parameter box.
enum class ParamMode {
    None,      // the hint shown, the box emptied and disabled
    Optional,  // the hint shown, the box emptied and enabled
    Required,  // as Optional, and an empty parameter is refused on confirmation
    Unchanged, // hint and box stay as they were
};

// One message type of a message editor: the control command code, the name shown
// in the type list (the key by which a selection maps back to the code), and its
// parameter mode and hint.
struct MessageType {
    int Code = -1;
    QString Name;
    ParamMode Mode = ParamMode::None;
    QString Hint;
};

// The vocabulary of one message editor: the types it knows, the types it offers
// for each receiver kind (in list order), and its send conditions (the position in
// the list is the stored code).
class MessageVocabulary {
public:
    // The control message editor (messages of controls and of the panel).
    static const MessageVocabulary &Control();
    // The button message editor: seven types more, 58 less, and conditions on the
    // outcome of the button's own command.
    static const MessageVocabulary &Button();

    const MessageType *ByCode(int code) const;
    const MessageType *ByName(const QString &name) const;
    // Codes offered for a receiver of the kind (ControlTypeCode); none for kinds
    // without a list (a tab page, an embedded form).
    QList<int> Offered(int receiverKind) const;
    const QStringList &SendConditions() const { return sendConditions_; }

private:
    MessageVocabulary() = default;

    QList<MessageType> types_;
    QList<QPair<QList<int>, QList<int>>> offered_; // receiver kinds, codes
    QStringList sendConditions_;
};
