/*
 * Plays picture bytes through a QMovie that reads an in-memory QBuffer, paints the current frame
 * stretched over a see-through widget, and draws the window title as a caption on top. A left
 * release inside the widget sends WM_BTNPRESSED to the main window with an OpenNodeRequest that
 * carries the node id parsed from TargetNodeText. Picture, Font and the link must be set before
 * CreateRuntimeWindow, which applies the font and loads the picture; a later change to Picture
 * needs another LoadPicture. The free functions classify navigation widgets by their dynamic type
 * and show or hide labels and pictures by page.
 */
#include "shell/transparent_static.h"

#include "core/node_name_id.h"
#include "core/registered_messages.h"
#include "core/request_environment.h"
#include "platform/control_id.h"
#include "platform/window_message.h"
#include "shell/icon_button.h"
#include "shell/open_node_request.h"
#include "shell/node_cursors.h"
#include "shell/static_ch.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QToolTip>

#include <cstdlib>

CTransparentStatic::CTransparentStatic(QWidget *parent)
    : QWidget(parent)
{
    // Only the movie frame and the caption are painted, so the parent's background shows through
    // everywhere else.
    setAttribute(Qt::WA_TranslucentBackground);
    // paintEvent draws the window title as the caption, so this default shows until a caller sets
    // its own.
    setWindowTitle(QStringLiteral("图片"));
    // These stay the font until SetFontAndColor or SetLogFontAndColor replaces them; ApplyFont
    // puts them into effect.
    Font.SetHeight(-14);
    Font.SetWeight(500);
}

CTransparentStatic::~CTransparentStatic()
{
    if (movie_)
        movie_->stop();
}

bool CTransparentStatic::CreateRuntimeWindow(const QRect &rect, QWidget *parent)
{
    // Without a parent nothing is changed and the widget stays unplaced.
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    platform::setControlId(this, std::rand() % 65000);
    show();
    // Font first, then picture: both read members the caller has already filled.
    ApplyFont();
    LoadPicture();
    return true;
}

void CTransparentStatic::LoadPicture()
{
    // The movie is stopped and destroyed before the buffer it reads from.
    if (movie_)
        movie_->stop();
    movie_.reset();
    buffer_.reset();
    // With no bytes, no movie exists and paintEvent draws only the caption.
    if (!Picture.isEmpty()) {
        buffer_ = std::make_unique<QBuffer>();
        buffer_->setData(Picture);
        buffer_->open(QIODevice::ReadOnly);
        movie_ = std::make_unique<QMovie>(buffer_.get());
        // The format is detected from the bytes; data no reader understands leaves neither movie
        // nor buffer.
        if (movie_->isValid()) {
            // Every new frame repaints; the connection ends with the movie.
            QObject::connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
            movie_->start();
        } else {
            movie_.reset();
            buffer_.reset();
        }
    }
    update();
}

bool CTransparentStatic::IsAnimated() const
{
    // A still image reports one frame or none.
    return movie_ && movie_->frameCount() > 1;
}

int CTransparentStatic::SetCursorResource(int cursorId, bool repaint)
{
    // The old cursor is cleared first, so an unknown id leaves the inherited cursor and returns 1.
    unsetCursor();
    if (cursorId != 0) {
        const std::optional<QCursor> cursor = LoadCursorResource(cursorId);
        if (!cursor)
            return 1;
        setCursor(*cursor);
    }
    if (repaint)
        update();
    return 0;
}

void CTransparentStatic::SetTooltipText(const QString &text, bool activate)
{
    Tooltip = text;
    // Tooltip keeps the text even when it is not shown; an empty tool tip removes the tip.
    setToolTip(activate ? TipText(text) : QString());
}

void CTransparentStatic::SetFontAndColor(const CLogFont &font, quint32 color)
{
    // The colour argument replaces whatever colour the copied font carried.
    CopyFontAndColor(font, Font);
    Font.TextColor = color;
    ApplyFont();
}

void CTransparentStatic::SetLogFontAndColor(const LOGFONTW &logFont, quint32 color)
{
    Font.SetLogFont(logFont);
    Font.TextColor = color;
    ApplyFont();
}

void CTransparentStatic::ApplyFont()
{
    setFont(Font.ToQFont());
    update();
}

int CTransparentStatic::NodeIdOfTarget(const QString &targetNodeText)
{
    // A node name may hold dashes of its own.
    return NodeIdAfterLastDash(targetNodeText);
}

void CTransparentStatic::OnClicked()
{
    const QString target = TargetNodeText;
    OpenNodeRequest request{this, NodeIdOfTarget(target)};
    // The main frame decides whether and how the node opens; a node it does not
    // open (unknown, hidden, of another kind) leaves the click without a word.
    platform::SendMessage(MainWindow(), WM_BTNPRESSED, 0, LPARAM(&request));
}

void CTransparentStatic::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that leaves the widget before release is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

void CTransparentStatic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (movie_) {
        const QPixmap frame = movie_->currentPixmap();
        if (!frame.isNull())
            p.drawPixmap(rect(), frame);
    }
    const QString caption = windowTitle();
    if (caption.isEmpty())
        return;
    p.setFont(Font.ToQFont());
    p.setPen(Font.Color());
    // One centred line when it fits, wrapped like an edit control otherwise.
    const bool fits = p.fontMetrics().horizontalAdvance(caption) <= width();
    // A caption measuring 90 px in a 120 px widget is drawn centred on one line; at 150 px it
    // wraps from the top left.
    p.drawText(rect(), fits ? Qt::AlignCenter | Qt::TextSingleLine : Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               caption);
}

QString TipText(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Wider than the tip may be: wrapped in a cell of that width.
    if (QFontMetrics(QToolTip::font()).horizontalAdvance(text) <= MaxTipWidth)
        return text;
    // A text measuring 350 px is escaped and wrapped in a 200 px cell of the rich-text tip.
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(MaxTipWidth)
        .arg(text.toHtmlEscaped());
}

int GetNavigateControlTypeCode(const QWidget *widget)
{
    // The first matching class wins; a null widget fails every cast and gives -1.
    if (dynamic_cast<const shell::CStaticCh *>(widget))
        return 1;
    if (dynamic_cast<const CTransparentStatic *>(widget))
        return 9;
    if (dynamic_cast<const CIconButton *>(widget))
        return 12;
    return -1;
}

namespace {

// Shows a label or picture when its page is `page` or one that `everyPage` takes
// for every page; other widgets stay as they are.
template <typename EveryPage>
void ShowOnPage(QWidget *widget, int page, EveryPage everyPage)
{
    // Only labels (1) and pictures (9) carry a Page.
    const int kind = GetNavigateControlTypeCode(widget);
    int own;
    if (kind == 1)
        own = static_cast<shell::CStaticCh *>(widget)->Page;
    else if (kind == 9)
        own = static_cast<CTransparentStatic *>(widget)->Page;
    else
        return;
    // With page 3: Page 3 and -1 are shown under both rules, -2 only under ShowPageWidget, 5 is
    // hidden.
    widget->setVisible(own == page || everyPage(own));
}

} // namespace

void ShowPageChild(QWidget *widget, int page)
{
    ShowOnPage(widget, page, [](int own) { return own == -1; });
}

void ShowPageWidget(QWidget *widget, int page)
{
    ShowOnPage(widget, page, [](int own) { return own < 0; });
}
