/*
 * Shows a font chooser built from Qt's font dialog embedded as a plain widget, with a colour
 * button and OK and Cancel added beneath it, unless a handler installed through
 * setFontDialogHandler answers instead. The handler lives in one function-local static that
 * chooseFont reads and setFontDialogHandler swaps.
 */
#include "platform/font_dialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

FontDialogHandler &handler()
{
    static FontDialogHandler current;
    return current;
}

// Shows the colour on the button as a filled 40 by 14 pixel icon, with the icon size set to match
// so it is not scaled.
void paintSwatch(QPushButton *button, const QColor &color)
{
    QPixmap swatch(40, 14);
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

} // namespace

bool chooseFont(QWidget *parent, const QFont &initialFont, const QColor &initialColor, QFont *font, QColor *color)
{
    // The handler is copied before the call, so replacing it from inside the handler leaves the
    // running copy intact.
    if (const FontDialogHandler answer = handler())
        return answer(initialFont, initialColor, font, color);
    // Qt's font page without its buttons, with a colour chooser beside its effects.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto *fonts = new QFontDialog(initialFont, &dialog);
    // Clearing the window flags lets the font dialog lay out inside the outer dialog instead of
    // opening its own window.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons);
    QColor chosen = initialColor;
    auto *colorButton = new QPushButton(QStringLiteral("颜色..."), &dialog);
    paintSwatch(colorButton, chosen);
    // The reference captures stay valid only because exec below runs the dialog modally within
    // this function; a cancelled colour dialog gives an invalid colour, which keeps the previous
    // choice.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor picked = QColorDialog::getColor(chosen, &dialog);
        if (picked.isValid()) {
            chosen = picked;
            paintSwatch(colorButton, chosen);
        }
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("颜色:"), &dialog));
    row->addWidget(colorButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(buttons);
    // On cancel neither output is written; on OK both pointers are written, so both must be
    // non-null.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *font = fonts->currentFont();
    *color = chosen;
    return true;
}

FontDialogHandler setFontDialogHandler(FontDialogHandler next)
{
    FontDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

} // namespace platform
