/*
 * Extends QMenu by keeping an Item record for each appended action (text, flags, id, image, faded
 * and shadow copies, sub-menu), with drawing left to the shared BCMenuStyle. The AppendMenu
 * overloads bring an image to ImageWidth by ImageHeight with a mask colour made transparent, then
 * Append creates the action. A call with no image takes the image registered for the id through
 * SetSharedImage. A registry of live menus lets IsMenu tell whether a pointer still names one.
 * Typed characters go through FindKeyboardShortcut, which packs an execute code with the item's
 * index, and keyPressEvent replays Enter on that item.
 */
#include "shell/bc_menu.h"

#include "shell/bc_menu_style.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSet>

namespace {

// Every live BCMenu; the menus of one program live on its user-interface thread.
QSet<const QMenu *> &LiveMenus()
{
    // Filled by the constructor and emptied by the destructor.
    static QSet<const QMenu *> menus;
    return menus;
}

// Keyed by command id, holding images already scaled to the item size.
QHash<UINT, QPixmap> &SharedImages()
{
    static QHash<UINT, QPixmap> images;
    return images;
}

QColor ButtonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

// The image with every drawn pixel changed by `paint`; transparency kept.
template <typename Paint>
QPixmap Recoloured(const QPixmap &image, Paint paint)
{
    // Converted to ARGB32 so each pixel can be read and written as one QRgb through scanLine.
    QImage out = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Only pixels with nonzero alpha change; they keep their alpha and take the RGB of the
        // colour paint returns.
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = qRgba(0, 0, 0, qAlpha(line[x])) | (paint(QColor::fromRgb(line[x])).rgb() & 0xFFFFFF);
    }
    return QPixmap::fromImage(out);
}

} // namespace

// Starts at 1, which ChooseStyle maps to ClassicStyle until the code is set.
int BCMenu::OperatingSystemCode = 1;

BCMenu::Style BCMenu::ChooseStyle(bool paletteDevice, int osCode, bool classicTheme)
{
    // Any one of these conditions picks ClassicStyle; only code 7 on a display deeper than 8 bits
    // without the classic theme gives XpStyle.
    if (paletteDevice || osCode != 7 || classicTheme)
        return ClassicStyle;
    return XpStyle;
}

BCMenu::Style BCMenu::DrawingStyle()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A depth of 8 bits or fewer counts as a palette device; with no screen it does not.
    return ChooseStyle(screen && screen->depth() <= 8, OperatingSystemCode, false);
}

BCMenu::BCMenu(QWidget *parent) : QMenu(parent)
{
    LiveMenus().insert(this);
    setStyle(BCMenuStyle::Instance());
}

BCMenu::~BCMenu()
{
    LiveMenus().remove(this);
    // Sub-menus are children of this menu and go with it.
}

QColor BCMenu::MaskColor() const
{
    return useBitmapBackground_ ? bitmapBackground_ : ButtonFace();
}

QAction *BCMenu::AppendMenu(UINT flags, UINT id, const QString &text)
{
    // With no bitmap the item takes the shared image for its id, or no image if none is
    // registered.
    return Append(flags, id, text, SharedImages().value(id));
}

QAction *BCMenu::AppendMenu(UINT flags, UINT id, const QString &text, const QPixmap &bitmap)
{
    if (bitmap.isNull())
        return AppendMenu(flags, id, text);
    // In icon mode the bitmap is only scaled and keeps its own transparency; otherwise pixels of
    // the mask colour become transparent.
    const QPixmap image = iconMode_ ? bitmap.scaled(ImageWidth, ImageHeight) : MaskedImage(bitmap, MaskColor());
    return Append(flags, id, text, image);
}

QAction *BCMenu::AppendMenu(UINT flags, UINT id, const QString &text, const QIcon &icon)
{
    if (icon.isNull())
        return AppendMenu(flags, id, text);
    // Drawn with its own mask over the button face.
    QPixmap image(ImageWidth, ImageHeight);
    // Transparent parts of the icon come out as button face here, which MaskedImage then turns
    // back into transparency.
    image.fill(ButtonFace());
    {
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    return Append(flags, id, text, MaskedImage(image, ButtonFace()));
}

QAction *BCMenu::Append(UINT flags, UINT id, const QString &text, const QPixmap &image)
{
    auto item = std::make_unique<Item>();
    item->Text = text;
    // Every item's stored flags get MF_OWNERDRAW added.
    item->Flags = flags | MF_OWNERDRAW;
    item->Id = id;
    QAction *action = nullptr;
    if (flags & MF_SEPARATOR) {
        action = addSeparator();
    } else if (flags & MF_POPUP) {
        item->SubMenu = new BCMenu(this);
        item->SubMenu->setTitle(text);
        action = addMenu(item->SubMenu);
    } else {
        action = addAction(text);
        // The command id travels with the action as its data.
        action->setData(id);
    }
    if (!image.isNull() && !(flags & MF_SEPARATOR)) {
        // Index 0 marks the item as having an image.
        item->ImageIndex = 0;
        item->Image = image;
        // The XP style's three-dimensional images draw from a faded and a shadow copy.
        if (DrawingStyle() == XpStyle) {
            // Each channel moves 30% of the way to white: 100 becomes 100 + 0.3 × 155 = 146 after
            // truncation.
            item->Faded = Recoloured(image, [](const QColor &c) { return LightenColor(c, 0.3); });
            const QColor shadow = QApplication::palette().color(QPalette::Active, QPalette::Dark);
            item->Shadow = Recoloured(image, [shadow](const QColor &) { return shadow; });
        }
        action->setIcon(QIcon(image));
    }
    // Either MF_GRAYED or MF_DISABLED disables the action.
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    item->Action = action;
    // items_ owns the Item record; the action itself belongs to the menu.
    items_.push_back(std::move(item));
    return action;
}

BCMenu *BCMenu::SubMenuOf(const QAction *action) const
{
    const Item *item = ItemOf(action);
    return item ? item->SubMenu : nullptr;
}

BCMenu *BCMenu::FirstSubMenu() const
{
    // The first sub-menu in append order.
    for (const auto &item : items_)
        if (item->SubMenu)
            return item->SubMenu;
    return nullptr;
}

const BCMenu::Item *BCMenu::ItemOf(const QAction *action) const
{
    if (!action)
        return nullptr;
    for (const auto &item : items_)
        if (item->Action == action)
            return item.get();
    return nullptr;
}

void BCMenu::SetSharedImage(UINT id, const QPixmap &image)
{
    // A later call for the same id replaces the image; items already appended keep their own
    // copies.
    SharedImages().insert(id, image.scaled(ImageWidth, ImageHeight));
}

void BCMenu::ClearSharedImages()
{
    SharedImages().clear();
}

LRESULT BCMenu::FindKeyboardShortcut(const QMenu *menu, QChar character, UINT flags)
{
    // Without MF_POPUP, or with no menu, the answer is 0, meaning no match.
    if (!menu || !(flags & MF_POPUP))
        return 0;
    // Both key and text are lowered, so typing 'F' matches "&File" through "&f".
    const QString key = QStringLiteral("&") + character.toLower();
    const QList<QAction *> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        // The item's own text where this menu keeps one.
        const auto *bc = dynamic_cast<const BCMenu *>(menu);
        const Item *item = bc ? bc->ItemOf(actions[i]) : nullptr;
        const QString text = item ? item->Text : actions[i]->text();
        // The first matching action wins: the high word carries MNC_EXECUTE and the low word the
        // index, so index 3 gives (MNC_EXECUTE << 16) | 3.
        if (text.toLower().contains(key))
            return (MNC_EXECUTE << 16) | LRESULT(i);
    }
    return 0;
}

bool BCMenu::IsMenu(const QMenu *menu)
{
    // The destructor removes a menu from the registry, so a pointer to one already destroyed gives
    // false.
    return menu && LiveMenus().contains(menu);
}

QColor BCMenu::LightenColor(const QColor &colour, double factor)
{
    // A factor outside (0, 1], NaN included, leaves the colour as it is.
    if (!(factor > 0.0 && factor <= 1.0))
        return colour;
    const auto lighten = [factor](int c) { return int(c + factor * (255 - c)); };
    return QColor(lighten(colour.red()), lighten(colour.green()), lighten(colour.blue()));
}

QPixmap BCMenu::MaskedImage(const QPixmap &bitmap, const QColor &mask)
{
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(ImageWidth, ImageHeight))
        image = image.scaled(ImageWidth, ImageHeight).convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared; a matching pixel becomes fully transparent 0.
    const QRgb transparent = mask.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == transparent)
                line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

void BCMenu::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Shift and keypad are ignored, so 'F' and 'f' are treated alike; Ctrl and other modifiers go
    // to QMenu.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (typed.size() == 1 && typed[0].isPrint() && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier)) {
        const LRESULT answer = FindKeyboardShortcut(this, typed[0], MF_POPUP);
        if (answer >> 16 == MNC_EXECUTE) {
            // value() returns null for an index outside the action list.
            QAction *action = actions().value(int(answer & 0xFFFF));
            if (action && action->isEnabled()) {
                // Run it as Enter runs the active item: a popup opens, a command
                // closes the menus and is triggered.
                setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
            }
            // A match is consumed even when its action is disabled, so QMenu's own key search
            // never sees it.
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
