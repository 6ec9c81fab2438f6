#pragma once

#include "core/log_font.h"

#include <QByteArray>
#include <QCursor>
#include <QWidget>

#include <memory>
#include <optional>

class QBuffer;
class QMovie;

// The picture of a navigation page: an image (animated when it has frames) with
// its caption drawn over it on a see-through background. A click asks the main
// window to open the node its link names ("name-id").
class CTransparentStatic : public QWidget {
public:
    explicit CTransparentStatic(QWidget *parent = nullptr);
    ~CTransparentStatic() override;

    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent);
    // Shows the picture bytes (PNG, GIF, JPEG or BMP); only the caption without them.
    void LoadPicture();
    // 0 removes the cursor; 1 when an id was given that is no cursor of the program.
    int SetCursorResource(int cursorId, bool repaint = false);
    void SetTooltipText(const QString &text, bool activate = true);
    void SetFontAndColor(const CLogFont &font, quint32 color);
    void SetLogFontAndColor(const LOGFONTW &logFont, quint32 color);
    void OnClicked();

    // The node id that follows the last "-" of the link; 0 without one.
    static int NodeIdOfTarget(const QString &targetNodeText);

    QByteArray Picture;
    QString TargetNodeText;
    int Page = -1;
    QString PageName;
    CLogFont Font;
    QString Tooltip;
    bool IsAnimated() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ApplyFont();

    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QMovie> movie_;
};

// The tip of a picture: none for an empty text, and at most this wide.
constexpr int MaxTipWidth = 200;
QString TipText(const QString &text);

// The kind of a navigation widget by its class: 1 label, 9 picture, 12 page
// button; -1 for anything else and for no widget.
int GetNavigateControlTypeCode(const QWidget *widget);
// Shows a label or picture when its page is `page` or -1, hides it otherwise;
// other widgets, page buttons among them, stay as they are. The canvas's rule.
void ShowPageChild(QWidget *widget, int page);
// The same with every page below 0 shown on every page: the rule of the main
// view and of the designer's own page switch.
void ShowPageWidget(QWidget *widget, int page);
