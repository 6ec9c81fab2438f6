#pragma once

#include "controls/runtime_control.h"

#include "data/picture.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QScrollArea>
#include <QString>

#include <memory>

class CImgButton;
struct ControlSite;

// The icon board of a running panel (control kind 25): the rows of one query as a
// scrolling field of image buttons, one per row, each with an icon from the "Res"
// folder chosen by the row's values, a caption, a tooltip and the row's values.
// It refreshes the buttons in place on its timer or on command 9, rebuilds on 72,
// and filters its query on 19 (a condition with the panel's values) and 20 (the
// advanced filter dialog).
//
// The layout keeps the designed meaning of the two spacing slots: across a row
// the icons stand SpaceY apart, a wrapped row starts SpaceX below the previous one
// and SpaceX from the left. Stored boards are arranged by that rule.
class CIconView : public QScrollArea, public RuntimeControl {
public:
    enum : int { RefreshTimerId = 156 };
    enum ReplyKind : int { ReplyNewIcons = 1, ReplyRefresh = 2, ReplyArrangement = 3 };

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
    LRESULT FuzzyFilter(const QString &condition);
    // Command 20: the advanced filter dialog over the board's columns; 1 on OK.
    LRESULT AdvancedFilter();

    // A command for the board's buttons, sent to the board's parent window to be
    // delivered by name (WM_SENDTOWND); 0 when there is none.
    LRESULT SendToParentWindow(int code, ControlCommandRecord &record) const;

    // The file under the program's "Res" folder that an icon or picture name
    // stands for; empty for a name that is not a plain file name.
    static QString ResFilePath(const QString &name);
    // The icon side for an IconSize text: 32, 48 or 128, otherwise 16.
    static int IconSide(const QString &iconSize);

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
    // to close).
    bool FillParameters();
    // The columns of a result document, the first time only.
    void TakeColumns(const QString &resultXml);
    RowValues ValuesOf(const QHash<QString, QString> &row) const;
    // The icon an image name stands for, through the cache; null when none.
    QPixmap IconFor(const QString &name, int side);
    void BuildIcons(const CGetData &reply);
    void RefreshIcons(const CGetData &reply);
    void SetCanvasSize(int height);

    QList<CImgButton *> icons_;
    QList<QPair<QString, QPixmap>> iconCache_;
    CPicture background_;
    int iconSide_ = 32;
};

// Makes the board in `parent` at `rect` (bordered, id 0, no font) with scroll
// sizes of the rectangle's size.
CIconView *CreateIconView(const QRect &rect, QWidget *parent);

// The kind table's builder: the board made, its design copied, the host's node
// given, then started.
QWidget *BuildIconView(const CDlgFile &record, const ControlSite &site);
