/*
 * Edits the bands of one report page. The list has one entry per band kind: the fixed kinds, plus
 * three entries for each numbered group, whose kind is group * 10 + role. An entry is ticked where
 * the page holds a band of that kind. Selecting an entry loads that kind's first band into the
 * controls on the right, and OnApply writes them back; ticking an entry makes a band, and
 * unticking it deletes one after asking. Every change to the set of bands runs Restack, which
 * stacks the ticked kinds in list order and redraws the canvas. changed_ records that the page was
 * altered, and Height carries the edit's height out.
 */
#include "reports/designer/band_property_dlg.h"

#include "core/combo_select.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "reports/designer/designer_fields.h"
#include "reports/designer/report_band_layout.h"
#include "reports/designer/report_view.h"
#include "reports/model/report_design.h"
#include "reports/model/report_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// The height given to a band made by ticking an entry that has none.
constexpr qint32 kNewBandHeight = 16; // mm

void setTicked(QListWidgetItem *item, bool ticked)
{
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool isTicked(const QListWidgetItem *item)
{
    return item->checkState() == Qt::Checked;
}

} // namespace

CBandPropertyDlg::CBandPropertyDlg(QWidget *parent)
    : CDesignerDialog(parent)
{
    setWindowTitle(QStringLiteral("区段属性设置"));
    auto *main = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    main->addLayout(columns);

    auto *left = new QVBoxLayout;
    BandList = new QListWidget;
    AddGroupButton = new QPushButton(QStringLiteral("加明细组"));
    DeleteGroupButton = new QPushButton(QStringLiteral("删明细组"));
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(AddGroupButton);
    groupButtons->addWidget(DeleteGroupButton);
    left->addWidget(new QLabel(QStringLiteral("区段")));
    left->addWidget(BandList, 1);
    left->addLayout(groupButtons);
    columns->addLayout(left);

    auto *current = new QGroupBox(QStringLiteral("当前区段属性"));
    auto *grid = new QGridLayout(current);
    HeightEdit = new QLineEdit;
    HeightEdit->setMaximumWidth(70);
    auto *heightRow = new QHBoxLayout;
    heightRow->addWidget(HeightEdit);
    heightRow->addWidget(new QLabel(QStringLiteral("mm")));
    heightRow->addStretch();
    RowSourceBox = new QComboBox;
    KeySwitchBox = new QCheckBox(QStringLiteral("打印焦点行"));
    AttachedList = new QListWidget;
    // Bears the same label as KeySwitchBox but holds the band's BandOption.
    OptionBox = new QCheckBox(QStringLiteral("打印焦点行"));
    ApplyButton = new QPushButton(QStringLiteral("应用"));
    grid->addWidget(new QLabel(QStringLiteral("区段高度")), 0, 0);
    grid->addLayout(heightRow, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("行表控件")), 1, 0);
    grid->addWidget(RowSourceBox, 1, 1);
    grid->addWidget(KeySwitchBox, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("附表控件")), 2, 0, Qt::AlignTop);
    grid->addWidget(AttachedList, 2, 1);
    grid->addWidget(OptionBox, 2, 2, Qt::AlignTop);
    grid->addWidget(ApplyButton, 3, 2);
    columns->addWidget(current, 1);
    AddOkCancel(main);

    // Selecting an entry loads its band; OnInitDialog leaves no entry current, so nothing loads
    // until the user picks one.
    connect(BandList, &QListWidget::currentRowChanged, this, [this] { OnSelChangeBandList(); });
    connect(BandList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { OnBandTicked(item); });
    // activated fires only on a user's pick, not on the setCurrentIndex calls made while filling
    // the box.
    connect(RowSourceBox, &QComboBox::activated, this, [this] { OnSelChangeRowSource(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(AddGroupButton, &QPushButton::clicked, this, [this] { OnAddGroup(); });
    connect(DeleteGroupButton, &QPushButton::clicked, this, [this] { OnDeleteGroup(); });
}

qint32 CBandPropertyDlg::EntryKind(const QListWidgetItem *item)
{
    // Gives -1 for no item; otherwise the kind that InsertEntry stored.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QListWidgetItem *CBandPropertyDlg::InsertEntry(int row, const QString &text, qint32 kind)
{
    // Signals are blocked, so setting the check state does not reach OnBandTicked as if the user
    // had ticked it.
    const QSignalBlocker quiet(BandList);
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, kind);
    BandList->insertItem(row, item);
    return item;
}

void CBandPropertyDlg::OnInitDialog()
{
    // Blocked throughout, so filling and ticking the list reaches neither OnBandTicked nor
    // OnSelChangeBandList.
    const QSignalBlocker quiet(BandList);
    BandList->clear();
    if (!Page)
        return;
    // The fixed kinds from PageHeader to GroupFooter come first, in numeric order; the list order
    // is the order Restack hands to StackBands.
    for (qint32 kind = ReportBandKind::PageHeader; kind <= ReportBandKind::GroupFooter; ++kind)
        InsertEntry(BandList->count(), ReportBandKindLabel(kind), kind);
    // The numbered groups 1, 2, 3 ... the page holds bands of, up to the first
    // number without one: bands of a group after that gap stay in the page, unlisted.
    std::set<int> groups;
    for (qsizetype i = 0; i < Page->BandCount(); ++i)
        if (const CReportBand *band = Page->Band(i); band && band->BandKind > 9)
            groups.insert(BandGroup(band->BandKind));
    // With bands in groups 1, 2 and 4, only groups 1 and 2 are listed.
    for (int group = 1; groups.count(group); ++group)
        for (const int role : {ReportBandKind::GroupHeader, ReportBandKind::Detail, ReportBandKind::GroupFooter})
            InsertEntry(BandList->count(), ReportBandKindLabel(group * 10 + role), group * 10 + role);
    InsertEntry(BandList->count(), ReportBandKindLabel(ReportBandKind::ReportFooter), ReportBandKind::ReportFooter);
    InsertEntry(BandList->count(), ReportBandKindLabel(ReportBandKind::PageFooter), ReportBandKind::PageFooter);
    for (qsizetype i = 0; i < Page->BandCount(); ++i) {
        const CReportBand *band = Page->Band(i);
        // Only the first entry of a band's kind is ticked, and several bands of one kind share
        // that one entry.
        for (int row = 0; band && row < BandList->count(); ++row) {
            if (EntryKind(BandList->item(row)) == band->BandKind) {
                setTicked(BandList->item(row), true);
                break;
            }
        }
    }
    // For other report types, both boxes keep the visibility they had.
    if (Page->ReportType == ReportTypeCode::List || Page->ReportType == ReportTypeCode::PerMasterRecord) {
        KeySwitchBox->setVisible(Page->ReportType == ReportTypeCode::List);
        OptionBox->setVisible(Page->ReportType == ReportTypeCode::List);
    }
    // No entry is current until the user picks one: the list would otherwise
    // make its first entry current when it takes the focus, and selecting an
    // entry acts on its band.
    BandList->setCurrentIndex(QModelIndex());
    // The edit shows Height as it stands before any band is selected.
    HeightEdit->setText(QString::number(Height));
}

QStringList CBandPropertyDlg::DetailNames() const
{
    QStringList names;
    // Empty names and repeats are dropped, and each name keeps the place where it first appears.
    for (const QString &name : SplitSourceNames(Page->DetailSources))
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

void CBandPropertyDlg::FillControls(int role)
{
    const QStringList details = DetailNames();
    // Adds only names the box lacks, so the master and detail names appear once, after the blank
    // entry the caller puts first.
    const auto offerRows = [this](const QStringList &names) {
        for (const QString &name : names)
            if (!name.isEmpty() && RowSourceBox->findText(name, Qt::MatchExactly) < 0)
                RowSourceBox->addItem(name);
    };
    const auto offerAttached = [this, &details] {
        for (const QString &name : details)
            AddSortedCheckItem(AttachedList, name);
    };
    const auto enable = [this](bool key, bool option, bool rows, bool attached) {
        KeySwitchBox->setEnabled(key);
        OptionBox->setEnabled(option);
        RowSourceBox->setEnabled(rows);
        AttachedList->setEnabled(attached);
    };
    // In list reports the page and report headers get every control, group headers pick rows from
    // the master or detail sources, detail bands may also attach sources, and the group and page
    // footers get none.
    if (Page->ReportType == ReportTypeCode::List) {
        switch (role) {
        case ReportBandKind::PageHeader:
        case ReportBandKind::ReportHeader:
            enable(true, true, true, true);
            offerRows({Page->MasterSource});
            offerAttached();
            break;
        case ReportBandKind::GroupHeader:
            enable(false, false, true, false);
            offerRows(QStringList{Page->MasterSource} + details);
            break;
        case ReportBandKind::Detail:
            enable(false, false, true, true);
            offerRows(QStringList{Page->MasterSource} + details);
            offerAttached();
            break;
        case ReportBandKind::GroupFooter:
        case ReportBandKind::PageFooter:
            enable(false, false, false, false);
            break;
        case ReportBandKind::ReportFooter:
            enable(true, false, true, false);
            offerRows({Page->MasterSource});
            break;
        default:
            break;
        }
    } else if (Page->ReportType == ReportTypeCode::PerMasterRecord) {
        // The "打印焦点行" boxes are hidden and left alone; nothing is attached.
        AttachedList->setEnabled(false);
        switch (role) {
        case ReportBandKind::ReportHeader:
            RowSourceBox->setEnabled(true);
            offerRows({Page->MasterSource});
            break;
        case ReportBandKind::Detail:
            RowSourceBox->setEnabled(true);
            offerRows(details);
            break;
        case ReportBandKind::PageFooter:
            RowSourceBox->setEnabled(true);
            break;
        case ReportBandKind::PageHeader:
        case ReportBandKind::GroupHeader:
        case ReportBandKind::GroupFooter:
        case ReportBandKind::ReportFooter:
            RowSourceBox->setEnabled(false);
            break;
        default:
            break;
        }
    }
    // Nothing is current after filling, so OnApply leaves BandSource alone unless a source is made
    // current by SelectStoredText or by the user.
    RowSourceBox->setCurrentIndex(-1);
}

void CBandPropertyDlg::OnBandTicked(QListWidgetItem *item)
{
    // A tick the user gives or takes acts on the entry at once, as selecting it does.
    if (BandList->currentItem() != item)
        BandList->setCurrentItem(item);
    else
        OnSelChangeBandList();
}

void CBandPropertyDlg::OnSelChangeBandList()
{
    QListWidgetItem *item = BandList->currentItem();
    if (!item || !Page)
        return;
    const qint32 kind = EntryKind(item);
    ForgetStoredText(RowSourceBox);
    AttachedList->setCurrentRow(-1);
    RowSourceBox->clear();
    AttachedList->clear();
    RowSourceBox->addItem(QString());
    FillControls(BandRole(kind));

    // The first band of this kind: the one the controls show, and the one OnApply writes and an
    // untick deletes.
    CReportBand *band = FirstBandOfKind(*Page, kind);
    if (isTicked(item)) {
        if (band) {
            Height = band->BandHeight;
            // The band's source by its whole text; one no longer offered is kept.
            SelectStoredText(RowSourceBox, band->BandSource);
            CheckNamedItems(AttachedList, SplitSourceNames(band->DetailSwitch));
            KeySwitchBox->setChecked(band->KeySwitch != 0);
            OptionBox->setChecked(band->BandOption != 0);
            // The band's own row source is removed from the attached list, so a band cannot attach
            // its own source.
            for (int row = AttachedList->count() - 1; row >= 0; --row)
                if (AttachedList->item(row)->text() == band->BandSource)
                    delete AttachedList->takeItem(row);
        } else {
            // Ticking an entry that has no band makes one, kNewBandHeight mm high.
            Page->AddBand(NewDesignBand(*Page, kind, kNewBandHeight));
            if (!Restack()) {
                // Under the bands there is no room left within the lengths a
                // stored design keeps: the band is not made.
                TakeBand(*Page, Page->Band(Page->BandCount() - 1));
                const QSignalBlocker quiet(BandList);
                setTicked(item, false);
                platform::messageBox(this,
                                     QStringLiteral("区段已排到%1毫米的限度,不能再加区段!").arg(kMaxReportLengthMm),
                                     ApplicationTitle(), platform::MB_OK);
            } else {
                changed_ = true;
            }
        }
    } else if (band && platform::messageBox(this, QStringLiteral("要删除该区吗?"), QStringLiteral("警告"),
                                            platform::MB_YESNO)
                           == platform::IDYES) {
        // Unticking asks first; on yes, the first band of this kind is deleted and the remaining
        // ticked kinds are restacked.
        DeleteBand(band);
        Restack();
    } else {
        // Kept, or without a band to delete: the entry is ticked again, and a
        // band is made only when a ticked entry is selected.
        const QSignalBlocker quiet(BandList);
        setTicked(item, true);
    }
    // Shows the loaded band's height; after making or deleting a band, Height keeps its earlier
    // value.
    HeightEdit->setText(QString::number(Height));
}

void CBandPropertyDlg::OnSelChangeRowSource()
{
    if (!Page)
        return;
    // Rebuilt from the page's detail sources, so any ticks shown before are dropped.
    AttachedList->clear();
    for (const QString &name : DetailNames())
        AddSortedCheckItem(AttachedList, name);
    const QString chosen = RowSourceBox->currentText();
    // Unless it is the master source, the chosen row source is left out of the attached list.
    if (chosen != Page->MasterSource) {
        for (int row = AttachedList->count() - 1; row >= 0; --row)
            if (AttachedList->item(row)->text() == chosen)
                delete AttachedList->takeItem(row);
    }
    CheckNamedItems(AttachedList, {});
}

void CBandPropertyDlg::OnApply()
{
    QListWidgetItem *item = BandList->currentItem();
    if (!item || !Page)
        return;
    // A height that is no integer is said, and the band takes the height read
    // last together with the other controls' values.
    int height = Height;
    if (!ReadIntegerEdit(HeightEdit, &height)) {
        RefuseNonInteger(this, HeightEdit);
        height = Height;
    }
    // A height of 0 or below only misplaces the band's rows; one beyond the
    // longest length a stored design holds would leave the design unreadable.
    if (!PassChecks(this, {{!IsReportLength(height),
                            QStringLiteral("区段高度不能超过%1毫米!").arg(kMaxReportLengthMm)}}))
        return;
    // Height takes the new value even when no band is found or the restack then fails.
    Height = height;
    // The band whose values the controls show: the first of its kind, as
    // selecting and deleting take it.
    CReportBand *band = FirstBandOfKind(*Page, EntryKind(item));
    if (!band)
        return;
    // The height first: one that pushes this band or a band under it beyond
    // the lengths a stored design keeps is refused, and nothing is applied.
    const qint32 oldHeight = band->BandHeight;
    const qint32 oldBottom = band->Rect.bottom;
    band->BandHeight = height;
    // Rects count in hundredths of a millimetre, with y falling downward: a top of 0 and a height
    // of 16 mm give a bottom of -1600. The product is formed in 64 bits.
    band->Rect.bottom = qint32(qint64(band->Rect.top) - qint64(height) * 100);
    // Restack places every ticked band using the new height; on refusal, the old height and bottom
    // are put back.
    if (!Restack()) {
        band->BandHeight = oldHeight;
        band->Rect.bottom = oldBottom;
        platform::messageBox(this,
                             QStringLiteral("区段高度为%1毫米时,区段将排到%2毫米之外!").arg(height).arg(kMaxReportLengthMm),
                             ApplicationTitle(), platform::MB_OK);
        return;
    }
    // Only a source the box holds as current is written; with none current, the band keeps its
    // source.
    if (RowSourceBox->currentIndex() >= 0)
        band->BandSource = RowSourceBox->currentText();
    // The ticked attached sources are stored in list order, joined by ';'.
    band->DetailSwitch = CheckedTexts(AttachedList).join(QLatin1Char(';'));
    band->KeySwitch = KeySwitchBox->isChecked() ? 1 : 0;
    band->BandOption = OptionBox->isChecked() ? 1 : 0;
    changed_ = true;
}

void CBandPropertyDlg::OnAddGroup()
{
    if (!Page)
        return;
    // The new group takes the number after the highest one listed or in the
    // page, so that a deleted group's number is not given to a second group.
    int highest = 0;
    int after = -1;
    qint32 greatest = -1;
    // Finds the highest group number among the entries, and the row of the greatest group kind,
    // after which the new entries go.
    for (int row = 0; row < BandList->count(); ++row) {
        const qint32 kind = EntryKind(BandList->item(row));
        if (!IsGroupRole(BandRole(kind)))
            continue;
        highest = std::max(highest, BandGroup(kind));
        if (kind > greatest) {
            greatest = kind;
            after = row;
        }
    }
    // Bands of groups past a gap are unlisted but still counted, so their numbers are skipped.
    for (qsizetype i = 0; i < Page->BandCount(); ++i)
        if (const CReportBand *band = Page->Band(i); band && band->BandKind > 9)
            highest = std::max(highest, BandGroup(band->BandKind));
    // With groups 1 and 2 listed and a band of group 4 in the page, the new group is 5, and its
    // entries follow group 2's last entry.
    const int group = highest + 1;
    int row = after + 1;
    // The new entries start unticked and make no bands until they are ticked.
    for (const int role : {ReportBandKind::GroupHeader, ReportBandKind::Detail, ReportBandKind::GroupFooter})
        InsertEntry(row++, ReportBandKindLabel(group * 10 + role), group * 10 + role);
}

void CBandPropertyDlg::OnDeleteGroup()
{
    QListWidgetItem *item = BandList->currentItem();
    if (!item || !Page)
        return;
    const qint32 kind = EntryKind(item);
    if (!IsGroupRole(BandRole(kind)))
        return;
    // Kinds up to 9 form the base group, which cannot be deleted.
    if (kind <= 9) {
        platform::messageBox(this, QStringLiteral("原明细组不能删除!"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    const int group = BandGroup(kind);
    {
        const QSignalBlocker quiet(BandList);
        // Walked backwards, so removing an item does not shift the rows still to visit.
        for (int row = BandList->count() - 1; row >= 0; --row) {
            const qint32 entry = EntryKind(BandList->item(row));
            if (entry > 9 && BandGroup(entry) == group)
                delete BandList->takeItem(row);
        }
        // Cleared while signals are still blocked, so no handler loads a band whose entries are
        // gone.
        BandList->setCurrentRow(-1);
    }
    // Every band of the group goes, not only the first of each kind; the walk is backwards because
    // DeleteBand removes bands from the page.
    for (qsizetype i = Page->BandCount() - 1; i >= 0; --i) {
        const CReportBand *band = Page->Band(i);
        if (band && band->BandKind > 9 && BandGroup(band->BandKind) == group)
            DeleteBand(band);
    }
    Restack();
}

void CBandPropertyDlg::DeleteBand(const CReportBand *band)
{
    // The canvas drops the band before it is taken from the page.
    if (Canvas)
        Canvas->ForgetBand(band);
    TakeBand(*Page, band);
    changed_ = true;
}

bool CBandPropertyDlg::Restack()
{
    // Only the ticked kinds go to StackBands, in list order; callers read a false result as bands
    // running past the lengths a stored design keeps.
    QList<qint32> kinds;
    for (int row = 0; row < BandList->count(); ++row)
        if (isTicked(BandList->item(row)))
            kinds << EntryKind(BandList->item(row));
    const bool stacked = StackBands(*Page, kinds);
    // The canvas is redrawn whether or not stacking succeeded.
    if (Canvas)
        Canvas->RedrawCanvas();
    return stacked;
}

void CBandPropertyDlg::OnOK()
{
    int height = 0;
    // Unlike OnApply, a height that is not an integer keeps the dialog open.
    if (!ReadIntegerEdit(HeightEdit, &height)) {
        RefuseNonInteger(this, HeightEdit);
        return;
    }
    Height = height;
    accept();
}
