#pragma once

#include "platform/window_types.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <memory>

class QFontMetrics;
class QPainter;
class QStyle;
class QStyleOptionMenuItem;
#include <vector>

// A menu whose items all draw themselves: every item can show a small image beside
// its text, checked items show their image on a box (or a check mark without one),
// disabled items are grey, accelerator texts after a tab stand right aligned, and
// the mnemonic ("&x") is underlined. Items are drawn in a classic flat look or a
// light XP look, chosen once for the process (DrawingStyle); the menu window is
// BCMenuStyle's. The menu keeps one record per item with the images it draws.
//
// Items are appended with the flags of the program's menus; a popup item gets a
// sub-menu of its own, owned by this menu. The icon button keeps its drop-down menu
// as a BCMenu and opens its first sub-menu.
class BCMenu : public QMenu {
public:
    // The item flags the program appends with.
    enum : UINT {
        MF_STRING = 0x0,
        MF_GRAYED = 0x1,
        MF_DISABLED = 0x2,
        MF_CHECKED = 0x8,
        MF_POPUP = 0x10,
        MF_OWNERDRAW = 0x100,
        MF_SEPARATOR = 0x800,
    };
    // The high word of FindKeyboardShortcut's answer: run the item.
    static constexpr LRESULT MNC_EXECUTE = 2;
    // The size of an item image.
    static constexpr int ImageWidth = 16;
    static constexpr int ImageHeight = 15;

    // One appended item.
    struct Item {
        QString Text;       // its own copy, "&" and a tab-separated accelerator included
        UINT Flags = 0;     // as appended, the owner-drawn flag added
        UINT Id = 0;        // the command
        int ImageIndex = -1; // -1: no image
        QPixmap Image;      // 16 x 15, transparent where the mask colour was
        QPixmap Faded;      // the image lightened (XP style), for the drawing of the image column
        QPixmap Shadow;     // the image's shape in the button-shadow colour (XP style)
        QPointer<QAction> Action;
        BCMenu *SubMenu = nullptr; // a popup item's menu, owned
    };

    explicit BCMenu(QWidget *parent = nullptr);
    ~BCMenu() override;
    BCMenu(const BCMenu &) = delete;
    BCMenu &operator=(const BCMenu &) = delete;

    // Appends an item. Its image is the shared image of its command when there is
    // one, else none; a popup item gets a new sub-menu (SubMenuOf).
    QAction *AppendMenu(UINT flags, UINT id = 0, const QString &text = QString());
    // The same with an image made from a bitmap: 16 x 15, the mask colour (the
    // button face, or the bitmap background when that is switched on) transparent;
    // with the icon switch on, an image taken as it is (its own transparency).
    QAction *AppendMenu(UINT flags, UINT id, const QString &text, const QPixmap &bitmap);
    // The same with an icon, drawn over the button face at 16 x 15.
    QAction *AppendMenu(UINT flags, UINT id, const QString &text, const QIcon &icon);

    // The sub-menu of a popup item; null for other items.
    BCMenu *SubMenuOf(const QAction *action) const;
    // The first popup item's sub-menu (what the icon button opens); null without.
    BCMenu *FirstSubMenu() const;
    // The record of an item of this menu; null for actions it did not append.
    const Item *ItemOf(const QAction *action) const;
    int ItemCount() const { return int(items_.size()); }

    // The bitmap mask colour: RGB(192, 192, 192) when switched on, the button face
    // otherwise (the default).
    void SetBitmapBackground(const QColor &colour) { bitmapBackground_ = colour; }
    void UseBitmapBackground(bool on) { useBitmapBackground_ = on; }
    QColor MaskColor() const;
    // Images added as icons (their own transparency) instead of masked bitmaps.
    void SetIconMode(bool on) { iconMode_ = on; }

    // Images shared by every menu, by command id (the toolbar's, say).
    static void SetSharedImage(UINT id, const QPixmap &image);
    static void ClearSharedImages();

    // The answer to a typed character in a popup menu: the item whose text holds
    // "&" and the character (both in lower case) runs, MNC_EXECUTE in the high word
    // and its position in the low word; 0 when the menu is no popup (MF_POPUP not in
    // `flags`) or no item matches.
    static LRESULT FindKeyboardShortcut(const QMenu *menu, QChar character, UINT flags);

    // Whether the menu is a live BCMenu (or one's sub-menu).
    static bool IsMenu(const QMenu *menu);

    // Each of red, green and blue moved towards white by the factor (0 < f <= 1):
    // c + f * (255 - c), truncated; any other factor leaves the colour as it is.
    static QColor LightenColor(const QColor &colour, double factor);

    // A bitmap as an item image: scaled into 16 x 15, pixels of the mask colour
    // transparent.
    static QPixmap MaskedImage(const QPixmap &bitmap, const QColor &mask);

    // The look (bc_menu_draw.cpp), one of two for the whole process.
    enum Style : int { ClassicStyle = 0, XpStyle = 1 };
    // The operating-system code the look is chosen by: 7 is Windows XP, 1 any
    // system the table of codes does not list, this one among them. Set at start.
    static int OperatingSystemCode;
    // Classic on a palette-based device, on every system but Windows XP (7) and
    // under the classic desktop theme; the XP style otherwise.
    static Style ChooseStyle(bool paletteDevice, int osCode, bool classicTheme);
    // The look in effect: the choice for the screen and OperatingSystemCode. There
    // is no desktop theme setting to read here, so the classic-theme flag is clear.
    static Style DrawingStyle();
    // Disabled items may be drawn selected in the classic style, never in the XP one.
    static bool DisabledMayBeSelected() { return DrawingStyle() == ClassicStyle; }

    // The item margin: 4, or 7 in the XP style (three-dimensional images).
    static constexpr int ClassicMargin = 4;
    static constexpr int XpMargin = 7;
    static int Margin(Style style) { return style == XpStyle ? XpMargin : ClassicMargin; }
    // The XP style's image column: image width plus its margin.
    static constexpr int ColumnWidth = ImageWidth + XpMargin;
    // The system menu height for the menu font.
    static int MenuHeight(const QFontMetrics &metrics);
    // An item's size: the text (without its accelerator, for which the menu adds
    // its own column) plus 2 image widths and 1 in the classic style, plus image,
    // margin and 8 in the XP style; as high as the larger of image height plus
    // margin and the menu height. A separator is as high as the larger of
    // (margin + image height) / 2 and half the menu height.
    static QSize MeasureItem(const QString &text, bool separator, const QFontMetrics &metrics,
                             Style style = DrawingStyle());
    // Draws an item in the look in effect; the mnemonic is underlined and the
    // accelerator after the last tab right aligned in both.
    //
    // Classic: the menu colour behind; an image in a box at the left, framed raised
    // when selected and sunken on a background lightened by 0.6 when checked (a
    // check mark in the box without an image); selected, the highlight colour from
    // beside the box (over the whole item without image or check) with the text in
    // the highlight-text colour; disabled, the text embossed in the button
    // highlight and grey and the image grey, and it may be drawn selected; a
    // separator as an etched line across the middle.
    //
    // XP: a white text area beside an image column in the button face; selected,
    // the highlight colour lightened by 0.7 framed in the plain one and the image
    // lifted one pixel up and left over its shadow; unselected, the faded image;
    // checked, the image on a box lightened by 0.85 (a check mark without one);
    // disabled, grey text (lightened by 0.4) and a grey image, never selected; a
    // separator as an etched line beside the column.
    //
    // `record` gives the item's image copies (the option's icon serves without
    // it); `base` draws the popup arrow.
    static void DrawItem(QPainter *painter, const QStyleOptionMenuItem &option, const Item *record,
                         const QStyle *base, const QWidget *widget);

protected:
    // A character typed while the menu is open runs the item of its mnemonic.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *Append(UINT flags, UINT id, const QString &text, const QPixmap &image);

    std::vector<std::unique_ptr<Item>> items_;
    QColor bitmapBackground_ = QColor(192, 192, 192);
    bool useBitmapBackground_ = false;
    bool iconMode_ = false;
};
