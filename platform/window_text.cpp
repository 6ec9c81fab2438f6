/*
 * Picks a widget's own text by its kind: the first of the listed classes the widget casts to
 * decides what is read, and a widget of none of them gives its window title.
 */
#include "platform/window_text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

QString GetWindowText(const QWidget *window)
{
    // A null widget reads as empty text rather than failing.
    if (!window)
        return QString();
    if (const auto *edit = qobject_cast<const QLineEdit *>(window))
        return edit->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(window))
        return spin->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(window))
        return combo->currentText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(window))
        return rich->toPlainText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(window))
        return plain->toPlainText();
    if (const auto *button = qobject_cast<const QAbstractButton *>(window))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(window))
        return label->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(window))
        return group->title();
    // The fallback for every other widget, so any non-null widget yields a string, possibly empty.
    return window->windowTitle();
}

} // namespace platform
