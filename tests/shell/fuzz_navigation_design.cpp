// Navigation panel designs come from the database: whatever the bytes stored as
// one, the navigation designer reads it through a request and builds its
// pictures, texts and page buttons, or says it is damaged; a design it built
// writes back to records and draws, without crashing.
#include "core/dlg_file.h"
#include "core/request_environment.h"
#include "data/ado_recordset.h"
#include "platform/message_box_recorder.h"
#include "shell/trans_view.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_system_database.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

namespace {

// The key of the one navigation panel once it holds the bytes; -1 when they
// could not be written.
int storeDesign(FuzzSystemDatabase &database, const QByteArray &design)
{
    int key = -1;
    database.write([&](CADOConnection &connection) {
        CADORecordset rs(connection);
        if (!rs.OpenQuery(QStringLiteral("select * from Navigate")))
            return false;
        if (rs.IsEof() && (!rs.AddNew() || !rs.SetFieldString(QStringLiteral("NavigateName"), QStringLiteral("导航"))))
            return false;
        if (!rs.SetFieldBytes(QStringLiteral("Navigate"), design.constData(), design.size()) || !rs.Update())
            return false;
        CADORecordset stored(connection);
        if (!stored.OpenQuery(QStringLiteral("select AutoID from Navigate")) || stored.IsEof())
            return false;
        key = stored.GetFieldTextAt(0, 6, 1).toInt();
        return true;
    });
    return key;
}

} // namespace

FUZZ_IGNORE_FONTCONFIG_LEAKS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication<QApplication>();
    SetNetworkMode(0);
    static FuzzSystemDatabase database(QStringLiteral("navigation"), true);
    static platform::MessageBoxRecorder boxes;
    if (size > (1 << 16))
        return 0;
    boxes.clear();
    const int key = storeDesign(database, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (key < 0)
        return 0;
    {
        CTransView view;
        view.resize(640, 480);
        view.OnInitialUpdate();
        if (view.LoadRemote(key)) {
            view.ApplyPage();
            CDlgFile records;
            view.BuildRecords(records);
            QImage canvas(320, 240, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&canvas);
            view.OnDraw(painter);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
