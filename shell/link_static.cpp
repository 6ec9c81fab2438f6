/*
 * Makes a label act as a hyperlink. Mouse moves set the hover state, and together with the visited
 * state it drives UpdateLook's colour and underline. A left release inside the label calls
 * OnClicked, which opens the address through OpenUrl and then either marks the link visited or
 * beeps and shows HyperlinkErrorText for the returned code.
 */
#include "shell/link_static.h"

#include "shell/web_address.h"

#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "platform/shell_open.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// The shell's result codes this program gives.
constexpr int kOpened = 33;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

} // namespace

CLinkStatic::CLinkStatic(QWidget *parent)
    : QLabel(parent)
{
    // Without tracking, move events come only while a button is held, so hovering would never be
    // seen.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    UpdateLook();
}

void CLinkStatic::SetURL(const QString &address)
{
    url_ = address;
    // Both setters recompute the tooltip, so it falls back to the address whichever of them is
    // called first.
    setToolTip(tooltipText_.isEmpty() ? url_ : tooltipText_);
}

void CLinkStatic::SetTooltipText(const QString &text)
{
    tooltipText_ = text;
    setToolTip(tooltipText_.isEmpty() ? url_ : tooltipText_);
}

void CLinkStatic::SetText(const QString &text)
{
    setText(text);
    // The width becomes the text's advance plus 2 pixels and the height stays; empty text leaves
    // the size alone.
    if (m_bAdjustToFit && !text.isEmpty())
        resize(fontMetrics().horizontalAdvance(text) + 2, height());
}

void CLinkStatic::UpdateLook()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, visited_ ? QColor(128, 0, 128) : QColor(0, 0, 255));
    setPalette(colours);
    QFont shown = font();
    shown.setUnderline(hovering_ != 0);
    setFont(shown);
    update();
}

void CLinkStatic::mouseMoveEvent(QMouseEvent *event)
{
    OnMouseMove(event->position().toPoint());
    QLabel::mouseMoveEvent(event);
}

void CLinkStatic::OnMouseMove(const QPoint &point)
{
    // The first move grabs the mouse, so moves outside the label still arrive here and can end the
    // hover; without the grab the exit would go unseen.
    if (!hovering_) {
        hovering_ = 1;
        UpdateLook();
        grabMouse();
    } else if (!rect().contains(point)) {
        hovering_ = 0;
        releaseMouse();
        UpdateLook();
    }
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release counts only inside the label, so dragging off before letting go opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

void CLinkStatic::OnClicked()
{
    const int result = OpenUrl(url_);
    // Only codes above 32 mean opened (kOpened is 33); 0 through 32 are reasons.
    if (result > 32) {
        visited_ = 1;
        UpdateLook();
        return;
    }
    QApplication::beep();
    platform::messageBox(this, QStringLiteral("Unable to open hyperlink:\n\n") + HyperlinkErrorText(result),
                         ApplicationTitle(), platform::MB_OK | platform::MB_ICONWARNING);
}

int OpenUrl(const QString &address)
{
    // A blank or whitespace-only address gives 2 without asking the shell.
    if (address.trimmed().isEmpty())
        return kFileNotFound;
    const QUrl url = WebAddressUrl(address);
    if (!url.isValid())
        return kAccessDenied;
    // The shell refusing gives 31, "no application associated".
    return platform::shellOpen(url.toString(QUrl::FullyEncoded)) ? kOpened : kNoAssociation;
}

QString HyperlinkErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\n"
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        // Any code the table lacks, such as 7, reads "Unknown Error (7) occurred.".
        return QString::asprintf("Unknown Error (%d) occurred.", code);
    }
}
