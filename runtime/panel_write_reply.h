#pragma once

#include "platform/message_target.h"

#include <QObject>

class CGetData;
class PanelHost;

// One save or delete of a panel on its way. The request is addressed to this
// object rather than to the panel's window: while the panel is open the reply goes
// on to it; once the panel has ended or is gone, a refusal is still said here, so
// that a save the database refused is never taken for done. It deletes itself
// when answered; one never answered goes with the application.
class PanelWriteReply : public QObject, public platform::MessageTarget {
public:
    PanelWriteReply(PanelHost *host, int kind, quint32 turn);
    ~PanelWriteReply() override;

    // The reply kind (REPLY_SAVE or REPLY_DELETE) and the panel's record turn the
    // write was sent from.
    int Kind() const { return kind_; }
    quint32 Turn() const { return turn_; }
    // The panel is going away: the reply is answered here alone.
    void Detach() { host_ = nullptr; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    PanelHost *host_;
    int kind_;
    quint32 turn_;
};

// What the user is told of a refused save or delete: the panel's words and the
// reply's reason beside them.
QString WriteRefusalText(int kind, const CGetData &reply);
