#pragma once

#include "controls/runtime_control.h"

#include "core/param_substitution.h"
#include "platform/browser_host.h"

#include <QList>
#include <QPair>

// The map of a running panel (control kind 24): a browser showing the program's
// map page "Assist\Gps\Ditu.html", on which the panel draws markers and lines by
// calling the page's functions. A marker comes from a command's parameters (67)
// or from the first row of the control's marker query (71); a line from the rows
// of its line query (66). The page draws its tiles only from a folder of the
// computer ("MapTileFolder" of the settings); no map service is asked.
//
// Values reach the texts safely: a parameter fills a query's "?name" as a whole
// word, as an SQL literal or a number only; marker and line texts carry values as
// escaped string literals, which the page parses and never runs.
class CDTHtmlView : public platform::BrowserHost, public RuntimeControl {
public:
    enum ReplyKind : int { ReplyLine = 1, ReplyMarker = 2 };

    explicit CDTHtmlView(QWidget *parent = nullptr);

    using RuntimeControl::CreateRuntimeWindow;

    // S0 to S3.
    void ReadDesign(const CDlgFile &record) override;

    // The map has no value of its own.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // Code 66: the line query with the parameters; always 1.
    LRESULT DrawLine(const QString &parameters);
    // Code 67: one marker from the parameters Title, Content and XY; 0 when one is missing.
    LRESULT DrawMarker(const QString &parameters);
    // Code 71: the marker query with the parameters; 1 when it was sent.
    LRESULT QueryMarker(const QString &parameters);

    // The texts the page's functions take.
    static QString MarkerText(const QString &title, const QString &content, const QString &xy);
    static QString LineText(const QStringList &points);
    // A command's parameters "name=value&...", each split at its first "=".
    static QList<QPair<QString, QString>> ParseParameters(const QString &text);
    // The parameters put into a query as "?name" words (FillParams), the first
    // entry of a name; a name without an entry is asked of `more` when given.
    // Literals escaped, numbers only outside literals; the login's words in the
    // same pass. False when a "?" of the query is left (a value that cannot stand
    // leaves its word).
    static bool FillQuery(QString &sql, const QList<QPair<QString, QString>> &parameters,
                          const ParamLookup &more = {});

    // The tile folder of the settings as the page takes it: a file address with
    // "{z}/{x}/{y}.png", or empty when the folder does not exist.
    static QString TileUrlTemplate();

    // The page below the program folder, and the settings' tile folder by default.
    static constexpr const char16_t *kMapPage = u"Assist\\Gps\\Ditu.html";
    static constexpr const char16_t *kDefaultTileFolder = u"Assist\\Gps\\Tiles";

    QString ParamPanel;
    QString LineSql;
    QString MarkSql;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
};
