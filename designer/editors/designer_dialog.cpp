/*
 * Holds the helpers the designer's dialogs share, and their base dialog. Field checks stop at the
 * first failure, and a preset combo can keep a stored code that none of its entries stands for.
 * The base dialog runs OnInitDialog once, just before it is first shown, and adds an OK/Cancel row
 * whose OK goes through the overridable OnOK.
 */
#include "designer/editors/designer_dialog.h"

#include "designer/dlg_view.h"

#include "data/data_dialog.h"
#include "platform/message_box.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QVariant>
#include <QGroupBox>
#include <QPushButton>

bool PassChecks(QWidget *owner, std::initializer_list<FieldCheck> checks, const QString &caption)
{
    // Checks run in the given order and only the first failing one is reported; an empty caption
    // falls back to the application title.
    for (const FieldCheck &check : checks) {
        if (!check.Fails)
            continue;
        platform::messageBox(owner, check.Message, caption.isEmpty() ? ApplicationTitle() : caption,
                             platform::MB_OK);
        return false;
    }
    return true;
}

namespace {

// The stored code a list of presets keeps while none of its entries stands for it.
constexpr char kKeptPreset[] = "veskKeptPreset";

} // namespace

void SelectPreset(QComboBox *combo, int code)
{
    // With 3 entries, code 1 selects entry 1 and drops any kept code; code 7 selects nothing,
    // keeps 7 and shows "7" as the placeholder; code -1 keeps -1 but shows no text.
    const bool listed = code >= 0 && code < combo->count();
    combo->setProperty(kKeptPreset, listed ? QVariant() : QVariant(code));
    // A kept code has no entry's name: the list shows its number.
    combo->setPlaceholderText(listed || code < 0 ? QString() : QString::number(code));
    combo->setCurrentIndex(listed ? code : -1);
}

int PresetCode(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    // An entry the user picked wins over a kept code; with neither, -1 is returned.
    if (index < 0) {
        if (const QVariant kept = combo->property(kKeptPreset); kept.isValid())
            return kept.toInt();
    }
    return index;
}

QGroupBox *FramedWidget(const QString &title, QWidget *inside, QWidget *parent, int bottomMargin)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 4, 6, bottomMargin);
    layout->addWidget(inside);
    return box;
}

KeyValueArray CanvasControls(const CDlgView *canvas)
{
    KeyValueArray controls;
    if (!canvas)
        return controls;
    // The panel comes first under its own name, with an empty third field, then the canvas's
    // controls in their order.
    if (canvas->Panel)
        controls.Add(KeyValueItem{canvas->Panel->Name, canvas->Panel.data(), QString()});
    for (const KeyValueItem &item : canvas->Controls)
        controls.Add(item);
    return controls;
}

CDesignerDialog::CDesignerDialog(QWidget *parent) : QDialog(parent) {}

void CDesignerDialog::setVisible(bool visible)
{
    // OnInitDialog runs before the first show rather than in the constructor, so it sees the
    // fields a caller set after construction, as EditButtonMessageRow does.
    if (visible && !initialized_) {
        initialized_ = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CDesignerDialog::AddOkCancel(QBoxLayout *layout, const QString &ok, const QString &cancel)
{
    ok_ = new QPushButton(ok, this);
    cancel_ = new QPushButton(cancel, this);
    ok_->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    // Cancel rejects directly; only OK goes through OnOK, which decides whether to accept.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}
