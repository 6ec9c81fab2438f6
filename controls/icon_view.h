#pragma once

#include "controls/runtime_control.h"

#include "data/picture.h"
#include "platform/rect_tracker.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <memory>

class CImgButton;
class QMenu;
class QPainter;
struct ControlSite;

// The icon board of a running panel (control kind 25): the rows of one query as a
// scrolling field of image buttons, one per row, each with an icon from the "Res"
// folder chosen by the row's values, a caption, a tooltip and the row's values.
// It refreshes the buttons in place on its timer or on command 9, rebuilds on 72,
// and filters its query on 19 (a condition with the panel's values) and 20 (the
// advanced filter dialog).
//
// A user whose group may design arranges the icons on the board's right-click
// menus: drags them, saves their places into the board's position column (a form
// save, command 52), clears the saved places and replaces the background picture.
// A save or a clear that the database refuses is told.
//
// The layout keeps the designed meaning of the two spacing slots: across a row
// the icons stand SpaceY apart, a wrapped row starts SpaceX below the previous one
// and SpaceX from the left. Stored boards are arranged by that rule.
class CIconView : public QScrollArea, public RuntimeControl {
public:
    enum : int { RefreshTimerId = 156 };
    enum ReplyKind : int { ReplyNewIcons = 1, ReplyRefresh = 2, ReplyArrangement = 3, ReplyArrangementCleared = 4 };
    // The arrangement menus and their commands.
    enum : int { IDR_ARRANGE_MENU = 403, IDR_DESIGN_MENU = 404 };
    enum : int {
        ID_SAVE_ARRANGEMENT = 32921,
        ID_CLEAR_ARRANGEMENT = 32922,
        ID_LEAVE_ARRANGEMENT = 32924,
        ID_ENTER_ARRANGEMENT = 32925,
        ID_CHANGE_BACKGROUND = 32926,
    };

    explicit CIconView(QWidget *parent = nullptr);
    ~CIconView() override;

    // I4 to I8, S0 to S13 and E0.
    void ReadDesign(const CDlgFile &record) override;

    // The board holds no value.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // Clears the icons, loads the background, arms the timer and requests the
    // rows of the query with its parameters, user words and filter filled in.
    void InitAndRequest();
    // Requests the rows again for a refresh in place.
    void RefreshRequest();
    // Command 19: the condition with the panel's values becomes the filter; 1 when
    // the board was rebuilt with it.
    LRESULT FuzzyFilter(const ControlCommandRecord &record);
    // Command 20: the advanced filter dialog over the board's columns; 1 on OK.
    LRESULT AdvancedFilter();

    // A configured message of the board's buttons, sent to the board's parent
    // window to be delivered by name (WM_SENDTOWND); 0 when there is none. One
    // that nothing took is said (SendConfiguredMessage).
    LRESULT SendToParentWindow(int code, ControlCommandRecord &record) const;

    // The file under the program's "Res" folder that an icon or picture name
    // stands for; empty for a name that is not a plain file name.
    static QString ResFilePath(const QString &name);
    // The icon side for an IconSize text: 32, 48 or 128, otherwise 16.
    static int IconSide(const QString &iconSize);

    // Arrangement mode. The right-button menu of the board's background: menu 403
    // while arranging, else menu 404 when the board has a position column and the
    // user's group may design; none unless the design enables arranging.
    std::unique_ptr<QMenu> ArrangementMenu();
    void OnArrangementCommand(int id);
    void EnterArrangement();
    void LeaveArrangement();
    // Writes every icon's place into the position column; the document is the
    // form save's, one changed row per icon, each addressed by `keyColumn`.
    // Icons that share their row's address cannot each reach their own row:
    // the user is told and nothing is written.
    void SaveArrangement();
    QString ArrangementDocument(const QString &keyColumn) const;
    // The column each icon's row is written by: the position table's primary
    // key where it is one column the board's rows carry (the engine tells it),
    // else KeyColumn. False when the table could not be described (the user
    // was told why).
    bool ArrangementKeyColumn(QString *column) const;
    // Empties the position column of every row.
    void ClearArrangement();
    // Copies a chosen picture over the board's background file and shows it.
    void ChangeBackground();
    bool Arranging() const { return arranging_; }
    // The mouse on the board's background (field coordinates).
    void OnRButtonDown(const QPoint &point);
    void OnLButtonDown(const QPoint &point);
    void OnMouseMove(const QPoint &point);
    void OnLButtonUp(const QPoint &point);
    // The tracker drawn over the dragged icon's place while it is dragged.
    void DrawTracker(QPainter &painter) const;

    const QList<CImgButton *> &Icons() const { return icons_; }
    QWidget *Canvas() const { return widget(); }
    const CPicture &Background() const { return background_; }

    // Design properties.
    int RefreshSeconds = 0;
    int CellWidth = 70;
    int CellHeight = 70;
    int SpaceX = 10;
    int SpaceY = 10;
    QString SourceSql;
    QString ImageTemplate;
    QString ClickMessages;
    QString MenuMessages;
    QString BackgroundImage;
    QString TipTemplate;
    QString CaptionColumn;
    QString IconSize = QStringLiteral("32*32");
    QString PositionColumn;
    QString PositionTable;
    QString KeyColumn;
    QString ParamPanel;
    QString ParamList;
    int DesignEnabled = 0;
    int HostNodeId = -1;

    // Run-time state.
    // The query's columns (name, ADO type), taken from the first reply and kept.
    QList<QPair<QString, int>> Columns;
    QString WorkingSql;
    // Whether every parameter of the working SQL was filled (a "?" in a value is
    // none): the refresh sends it again only then.
    bool WorkingSqlFilled = false;
    QString FilterCondition;
    // A "Contents" document of "ITEM"s keyed by parameter name; empty unless handed in.
    QString ParamDocument;
    int NextTop = 0;

protected:
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnTimer(int id) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What one row makes of the templates: the field list and the texts the
    // board's columns fill in.
    struct RowValues {
        QStringList fields;
        QString caption;
        QString position;
        QString key;
        QString image;
        QString tip;
    };

    void ClearIcons();
    void LoadBackground();
    // Fills the working SQL's parameters from the first source that has them;
    // false when the request is not to be sent (the board may have asked its host
    // to close). `complete` tells whether every parameter was filled.
    bool FillParameters(bool *complete);
    // The columns of a result document, the first time only.
    void TakeColumns(const QString &resultXml);
    RowValues ValuesOf(const QHash<QString, QString> &row) const;
    // The icon an image name stands for, through the cache; null when none.
    QPixmap IconFor(const QString &name, int side);
    void BuildIcons(const CGetData &reply);
    void RefreshIcons(const CGetData &reply);
    void SetCanvasSize(int height);

    // An icon's key as the executor's statement takes it: bare when it is a number
    // of a number column (or of a column of unknown type), else a quoted literal.
    QString KeyLiteral(const QString &key, const QString &column) const;
    void ReportArrangementWrite(int kind, const CGetData &reply);

    QList<CImgButton *> icons_;
    QList<QPair<QString, QPixmap>> iconCache_;
    bool arranging_ = false;
    int mouseDown_ = 0;
    QPointer<CImgButton> dragged_;
    QPoint pressPoint_;
    QRect dragStart_;
    CRectTracker tracker_{QRect(QPoint(10, 10), QPoint(99, 99)), CRectTracker::solidLine | CRectTracker::hatchedBorder};
    CPicture background_;
    int iconSide_ = 32;
};

// Makes the board in `parent` at `rect` (bordered, id 0, no font) with scroll
// sizes of the rectangle's size.
CIconView *CreateIconView(const QRect &rect, QWidget *parent);

// The kind table's builder: the board made, its design copied, the host's node
// given, then started.
QWidget *BuildIconView(const CDlgFile &record, const ControlSite &site);
