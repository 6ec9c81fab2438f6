#pragma once

#include "platform/window_types.h"

#include <QHash>
#include <QString>

class CGetData;
class QWidget;

// What the user is told of an upload of the file chosen last that failed.
QString UploadRefusalText(const CGetData &reply);
// What the user is told of a download to the place they chose that failed.
QString DownloadRefusalText(const CGetData &reply);

// The uploads of one picture or attachment on their way. Each carries a ticket of
// its own in its reply kind. The control takes the answer of the file its user
// chose last only, and only while it still shows the value the file was chosen
// on: a value set meanwhile (another record looked up, a new one begun, the file
// deleted) supersedes every upload on the way, whose answer then changes nothing.
// While the file chosen last travels the control tells its panel so
// (PanelHost::UploadPendingProperty), and the panel saves nothing yet.
class ControlUploads {
public:
    explicit ControlUploads(QWidget *control);
    ~ControlUploads();

    ControlUploads(const ControlUploads &) = delete;
    ControlUploads &operator=(const ControlUploads &) = delete;

    // Sends the local file (request command 50) for the control's window as the
    // latest upload. A file that cannot be opened is not sent; false then.
    // `ownFile`: a file of the program's own (a scanned page), removed once the
    // server has answered.
    bool Start(HWND window, const QString &localPath, const QString &fileName, bool ownFile = false);
    // The control's value was set: no upload on the way counts any more.
    void Supersede();
    // Whether a reply kind is an upload's.
    static bool IsUploadReply(int kind);
    // Takes the reply of an upload on the way: true when it answers the latest,
    // not superseded upload, which the control then shows. `ownFile` gets the
    // program's own file the upload sent, for the caller to remove once it has
    // used the answer (a picture shows it first).
    bool Take(int kind, QString *ownFile);
    // Whether the file chosen last is still on its way.
    bool Pending() const { return latest_ != 0; }

private:
    void Tell();

    QWidget *control_;
    quint32 next_ = 0;
    quint32 latest_ = 0; // 0: none to take
    // The uploads on their way by ticket, each with the own file to remove.
    QHash<quint32, QString> onTheWay_;
};
