// The band properties dialog on a design in memory: the band list and its
// detail groups, bands made and deleted by ticking, the controls each band
// role offers in both report types, stored sources shown by their whole text,
// "应用", and the designer marking its design changed by whatever the dialog
// changed.
#include "../rights/modal_dialogs.h"
#include "designer_readings.h"

#include "platform/message_box_recorder.h"
#include "reports/designer/band_property_dlg.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_view.h"
#include "reports/model/report_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace vesk::test {
namespace {

CReportBand &AddDesignBand(CReportPage &page, qint32 kind, qint32 height = 10)
{
    auto band = std::make_unique<CReportBand>();
    band->BandKind = kind;
    band->BandHeight = height;
    band->Rect = {2000, -2000, 19000, -2000 - height * 100};
    CReportBand &added = *band;
    page.AddBand(std::move(band));
    return added;
}

class BandPropertiesTest : public ::testing::Test {
protected:
    // The dialog on the page, shown (its first update ran).
    std::unique_ptr<CBandPropertyDlg> open()
    {
        auto dialog = std::make_unique<CBandPropertyDlg>(&canvas);
        dialog->Page = &page;
        dialog->Canvas = &canvas;
        dialog->show();
        return dialog;
    }
    static int Row(const CBandPropertyDlg &dialog, qint32 kind)
    {
        for (int row = 0; row < dialog.BandList->count(); ++row)
            if (CBandPropertyDlg::EntryKind(dialog.BandList->item(row)) == kind)
                return row;
        return -1;
    }
    static void Tick(CBandPropertyDlg &dialog, qint32 kind, bool ticked)
    {
        dialog.BandList->item(Row(dialog, kind))->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    static void Select(CBandPropertyDlg &dialog, qint32 kind) { dialog.BandList->setCurrentRow(Row(dialog, kind)); }

    platform::MessageBoxRecorder boxes;
    CReportView canvas;
    CReportPage page;
};

TEST_F(BandPropertiesTest, TickingMakesABandAndUntickingDeletesItAfterAsking)
{
    auto dialog = open();
    EXPECT_EQ(Texts(dialog->BandList), (QStringList{QStringLiteral("页头"), QStringLiteral("表头"),
                                                    QStringLiteral("明细头"), QStringLiteral("明细"),
                                                    QStringLiteral("明细尾"), QStringLiteral("表尾"),
                                                    QStringLiteral("页尾")}));
    EXPECT_TRUE(Texts(dialog->BandList, true).isEmpty());

    // Selecting an unticked entry without a band ticks it again and makes no band;
    // selecting it once more while ticked makes one.
    Select(*dialog, ReportBandKind::PageHeader);
    EXPECT_EQ(page.BandCount(), 0);
    EXPECT_EQ(Texts(dialog->BandList, true), QStringList{QStringLiteral("页头")});
    EXPECT_FALSE(dialog->PageChanged());
    Tick(*dialog, ReportBandKind::PageHeader, false);
    EXPECT_EQ(page.BandCount(), 0);
    EXPECT_EQ(Texts(dialog->BandList, true), QStringList{QStringLiteral("页头")});
    EXPECT_TRUE(boxes.texts().isEmpty());
    Select(*dialog, ReportBandKind::PageFooter);
    Select(*dialog, ReportBandKind::PageHeader);
    EXPECT_EQ(BandKinds(page), QList<qint32>{ReportBandKind::PageHeader});
    boxes.answerWith(platform::IDYES);
    Tick(*dialog, ReportBandKind::PageHeader, false);
    ASSERT_EQ(page.BandCount(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("要删除该区吗?")});
    boxes.clear();

    Tick(*dialog, ReportBandKind::Detail, true);
    ASSERT_EQ(BandKinds(page), QList<qint32>{ReportBandKind::Detail});
    EXPECT_EQ(page.Band(0)->BandHeight, 16);
    EXPECT_EQ(page.Band(0)->Rect, (ReportRect{2000, -2000, 19000, -3600}));
    EXPECT_TRUE(dialog->PageChanged());

    // A band made later but listed earlier is stacked above.
    Tick(*dialog, ReportBandKind::ReportHeader, true);
    EXPECT_EQ(BandKinds(page), (QList<qint32>{ReportBandKind::Detail, ReportBandKind::ReportHeader}));
    EXPECT_EQ(page.Band(1)->Rect, (ReportRect{2000, -2000, 19000, -3600}));
    EXPECT_EQ(page.Band(0)->Rect, (ReportRect{2000, -3600, 19000, -5200}));

    // No keeps the band and its tick; Yes deletes it, and the canvas lets go of its cells.
    page.Band(0)->AddCell(std::make_unique<CReportCell>());
    canvas.CurrentBand = page.Band(0);
    canvas.CurrentCell = page.Band(0)->Cell(0);
    canvas.Selection = {page.Band(0)->Cell(0)};
    boxes.answerWith(platform::IDNO);
    Tick(*dialog, ReportBandKind::Detail, false);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("要删除该区吗?")});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(page.BandCount(), 2);
    EXPECT_EQ(dialog->BandList->item(Row(*dialog, ReportBandKind::Detail))->checkState(), Qt::Checked);
    boxes.answerWith(platform::IDYES);
    Tick(*dialog, ReportBandKind::Detail, false);
    EXPECT_EQ(BandKinds(page), QList<qint32>{ReportBandKind::ReportHeader});
    EXPECT_EQ(canvas.CurrentBand, nullptr);
    EXPECT_EQ(canvas.CurrentCell, nullptr);
    EXPECT_TRUE(canvas.Selection.isEmpty());
}

TEST_F(BandPropertiesTest, DetailGroupsAreListedAddedAndDeleted)
{
    for (const qint32 kind : {1, 3, 12, 13, 14, 22, 23, 6})
        AddDesignBand(page, kind);
    auto dialog = open();
    EXPECT_EQ(Texts(dialog->BandList, true),
              (QStringList{QStringLiteral("表头"), QStringLiteral("明细"), QStringLiteral("明细头1"),
                           QStringLiteral("明细1"), QStringLiteral("明细尾1"), QStringLiteral("明细头2"),
                           QStringLiteral("明细2"), QStringLiteral("页尾")}));
    EXPECT_EQ(dialog->BandList->count(), 13);

    // 加明细组 adds group 3 after 明细尾2, unticked and without bands.
    dialog->AddGroupButton->click();
    const int after = Row(*dialog, 24);
    EXPECT_EQ(Row(*dialog, 32), after + 1);
    EXPECT_EQ(Row(*dialog, 33), after + 2);
    EXPECT_EQ(Row(*dialog, 34), after + 3);
    EXPECT_EQ(dialog->BandList->item(after + 2)->text(), QStringLiteral("明细3"));
    EXPECT_EQ(dialog->BandList->item(after + 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page.BandCount(), 8);

    // 删明细组 on 明细2 takes its entries and bands at once; "取消" does not bring them back.
    Select(*dialog, 23);
    boxes.clear();
    dialog->DeleteGroupButton->click();
    EXPECT_EQ(boxes.count(), 0);
    for (const qint32 kind : {22, 23, 24})
        EXPECT_EQ(Row(*dialog, kind), -1) << kind;
    EXPECT_EQ(BandKinds(page), (QList<qint32>{1, 3, 12, 13, 14, 6}));
    dialog->CancelButton()->click();
    EXPECT_EQ(BandKinds(page), (QList<qint32>{1, 3, 12, 13, 14, 6}));
    EXPECT_TRUE(dialog->PageChanged());

    // The base group stays; other entries have no group to delete.
    dialog = open();
    Select(*dialog, ReportBandKind::Detail);
    dialog->DeleteGroupButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("原明细组不能删除!")});
    Select(*dialog, ReportBandKind::PageFooter);
    dialog->DeleteGroupButton->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(page.BandCount(), 6);

    // The number of a deleted group is not given again while a higher one is
    // listed, and groups after a gap are listed.
    dialog->AddGroupButton->click();
    dialog->AddGroupButton->click();
    EXPECT_NE(Row(*dialog, 33), -1);
    Select(*dialog, 22);
    dialog->DeleteGroupButton->click();
    dialog->AddGroupButton->click();
    EXPECT_EQ(Row(*dialog, 23), -1);
    EXPECT_NE(Row(*dialog, 43), -1) << "group 4 after groups 1 and 3";

    // Groups are listed up to the first number without bands: with groups 1 and
    // 3 only group 1; the bands of group 3 stay in the page.
    page.Bands.RemoveAll();
    for (const qint32 kind : {13, 33})
        AddDesignBand(page, kind);
    dialog = open();
    EXPECT_EQ(Texts(dialog->BandList, true), QStringList{QStringLiteral("明细1")});
    EXPECT_EQ(Row(*dialog, 23), -1);
    EXPECT_EQ(Row(*dialog, 33), -1);
    EXPECT_EQ(BandKinds(page), (QList<qint32>{13, 33}));
}

// A list report offers the focus boxes and attached lists by role; a
// master-detail report hides the boxes (and leaves them alone) and attaches
// nothing.
TEST_F(BandPropertiesTest, EachRoleOffersItsControlsByReportType)
{
    page.MasterSource = QStringLiteral("主表");
    page.DetailSources = QStringLiteral("明细表;附表;;附表");
    for (qint32 kind = 0; kind <= 6; ++kind)
        AddDesignBand(page, kind);
    const QStringList none{QString()};
    const QStringList master{QString(), QStringLiteral("主表")};
    const QStringList all{QString(), QStringLiteral("主表"), QStringLiteral("明细表"), QStringLiteral("附表")};
    const QStringList details{QStringLiteral("明细表"), QStringLiteral("附表")}; // in character order
    struct Case {
        qint32 type, kind;
        std::optional<bool> key, option; // unset: hidden and left alone
        bool rows;
        QStringList rowEntries;
        bool attached;
        QStringList attachedEntries;
    };
    const QList<Case> cases{
        {0, 0, true, true, true, master, true, details},
        {0, 1, true, true, true, master, true, details},
        {0, 2, false, false, true, all, false, {}},
        {0, 3, false, false, true, all, true, details},
        {0, 4, false, false, false, none, false, {}},
        {0, 5, true, false, true, master, false, {}},
        {0, 6, false, false, false, none, false, {}},
        {1, 0, {}, {}, false, none, false, {}},
        {1, 1, {}, {}, true, master, false, {}},
        {1, 2, {}, {}, false, none, false, {}},
        {1, 3, {}, {}, true, {QString(), QStringLiteral("明细表"), QStringLiteral("附表")}, false, {}},
        {1, 4, {}, {}, false, none, false, {}},
        {1, 5, {}, {}, false, none, false, {}},
        {1, 6, {}, {}, true, none, false, {}},
    };
    std::unique_ptr<CBandPropertyDlg> dialog;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
        if (!dialog || page.ReportType != c.type) {
            page.ReportType = c.type;
            dialog = open();
            EXPECT_EQ(dialog->KeySwitchBox->isHidden(), c.type == 1);
            EXPECT_EQ(dialog->OptionBox->isHidden(), c.type == 1);
            dialog->KeySwitchBox->setEnabled(true);
        }
        Select(*dialog, c.kind);
        EXPECT_EQ(dialog->KeySwitchBox->isEnabled(), c.key.value_or(true));
        if (c.option) {
            EXPECT_EQ(dialog->OptionBox->isEnabled(), *c.option);
        }
        EXPECT_EQ(dialog->RowSourceBox->isEnabled(), c.rows);
        EXPECT_EQ(Texts(dialog->RowSourceBox), c.rowEntries);
        EXPECT_EQ(dialog->AttachedList->isEnabled(), c.attached);
        EXPECT_EQ(Texts(dialog->AttachedList), c.attachedEntries);
    }
}

TEST_F(BandPropertiesTest, ApplyWritesTheControlsIntoTheBandAndRefusesABadHeight)
{
    page.MasterSource = QStringLiteral("主表");
    page.DetailSources = QStringLiteral("明细表;附表");
    CReportBand &header = AddDesignBand(page, ReportBandKind::ReportHeader, 16);
    CReportBand &detail = AddDesignBand(page, ReportBandKind::Detail, 10);
    detail.BandSource = QStringLiteral("主表");
    detail.DetailSwitch = QStringLiteral("附表");
    detail.KeySwitch = 1;
    CReportBand &footer = AddDesignBand(page, ReportBandKind::GroupFooter, 8);
    footer.BandSource = QStringLiteral("主表");
    footer.DetailSwitch = QStringLiteral("附表");
    auto dialog = open();

    Select(*dialog, ReportBandKind::Detail);
    EXPECT_EQ(dialog->HeightEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog->RowSourceBox->currentText(), QStringLiteral("主表"));
    EXPECT_EQ(Texts(dialog->AttachedList), (QStringList{QStringLiteral("明细表"), QStringLiteral("附表")}));
    EXPECT_EQ(Texts(dialog->AttachedList, true), QStringList{QStringLiteral("附表")});
    EXPECT_TRUE(dialog->KeySwitchBox->isChecked());

    // Choosing a detail as the row source takes it out of the attached list, none ticked.
    dialog->RowSourceBox->setCurrentIndex(dialog->RowSourceBox->findText(QStringLiteral("明细表")));
    dialog->OnSelChangeRowSource();
    EXPECT_EQ(Texts(dialog->AttachedList), QStringList{QStringLiteral("附表")});
    EXPECT_TRUE(Texts(dialog->AttachedList, true).isEmpty());

    // A height longer than a stored design holds changes nothing.
    boxes.clear();
    dialog->HeightEdit->setText(QStringLiteral("100001"));
    dialog->ApplyButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("区段高度不能超过100000毫米!")});
    EXPECT_EQ(detail.BandSource, QStringLiteral("主表"));
    EXPECT_EQ(detail.BandHeight, 10);
    // A height that is no integer is said; the band then takes the height read
    // last with the other controls' values.
    boxes.clear();
    dialog->HeightEdit->setText(QStringLiteral("1o"));
    dialog->ApplyButton->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    EXPECT_EQ(detail.BandHeight, 10);
    EXPECT_EQ(detail.BandSource, QStringLiteral("明细表"));
    EXPECT_EQ(detail.DetailSwitch, QString());
    // Any other integer is a height, 0 and below too.
    for (const int height : {0, -3}) {
        boxes.clear();
        dialog->HeightEdit->setText(QString::number(height));
        dialog->ApplyButton->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << height;
        EXPECT_EQ(detail.BandHeight, height);
        EXPECT_EQ(detail.Rect.bottom, detail.Rect.top - height * 100);
        EXPECT_EQ(footer.Rect.top, detail.Rect.bottom);
    }

    dialog->AttachedList->item(0)->setCheckState(Qt::Checked);
    dialog->HeightEdit->setText(QStringLiteral("12"));
    dialog->KeySwitchBox->setChecked(false);
    dialog->OptionBox->setChecked(true);
    dialog->ApplyButton->click();
    EXPECT_EQ(detail.BandHeight, 12);
    EXPECT_EQ(detail.BandSource, QStringLiteral("明细表"));
    EXPECT_EQ(detail.DetailSwitch, QStringLiteral("附表"));
    EXPECT_EQ(detail.KeySwitch, 0);
    EXPECT_EQ(detail.BandOption, 1);
    EXPECT_EQ(header.Rect, (ReportRect{2000, -2000, 19000, -3600}));
    EXPECT_EQ(detail.Rect, (ReportRect{2000, -3600, 19000, -4800}));
    EXPECT_EQ(footer.Rect, (ReportRect{2000, -4800, 19000, -5600}));

    // A detail footer offers no row source: its source stays, its attached list empties.
    Select(*dialog, ReportBandKind::GroupFooter);
    dialog->ApplyButton->click();
    EXPECT_EQ(footer.BandSource, QStringLiteral("主表"));
    EXPECT_EQ(footer.DetailSwitch, QString());

    // "确定" reads the height back and refuses text.
    dialog->HeightEdit->setText(QStringLiteral("x"));
    boxes.clear();
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BandPropertiesTest, ABandShowsItsStoredSourceByTheWholeTextAndKeepsOneNotOffered)
{
    // The master "销售统计" begins like the detail "销售".
    page.MasterSource = QStringLiteral("销售统计");
    page.DetailSources = QStringLiteral("销售");
    CReportBand &detail = AddDesignBand(page, ReportBandKind::Detail, 10);
    detail.BandSource = QStringLiteral("销售");
    CReportBand &header = AddDesignBand(page, ReportBandKind::ReportHeader, 16);
    header.BandSource = QStringLiteral("旧表");
    auto dialog = open();

    Select(*dialog, ReportBandKind::Detail);
    EXPECT_EQ(Texts(dialog->RowSourceBox), (QStringList{QString(), QStringLiteral("销售统计"), QStringLiteral("销售")}));
    EXPECT_EQ(dialog->RowSourceBox->currentIndex(), 2);
    dialog->ApplyButton->click();
    EXPECT_EQ(detail.BandSource, QStringLiteral("销售"));

    // A source no longer offered shows as stored and is kept; the next band's
    // box shows its own.
    Select(*dialog, ReportBandKind::ReportHeader);
    EXPECT_EQ(dialog->RowSourceBox->currentIndex(), -1);
    EXPECT_EQ(dialog->RowSourceBox->placeholderText(), QStringLiteral("旧表"));
    dialog->ApplyButton->click();
    EXPECT_EQ(header.BandSource, QStringLiteral("旧表"));
    Select(*dialog, ReportBandKind::Detail);
    EXPECT_EQ(dialog->RowSourceBox->placeholderText(), QString());
    EXPECT_EQ(dialog->RowSourceBox->currentText(), QStringLiteral("销售"));
}

// A stored design may hold two bands of one kind: "应用" writes into the band
// whose values the dialog shows, never into the other.
TEST_F(BandPropertiesTest, ApplyWritesIntoTheBandShown)
{
    CReportBand &first = AddDesignBand(page, ReportBandKind::Detail, 10);
    CReportBand &second = AddDesignBand(page, ReportBandKind::Detail, 20);
    auto dialog = open();
    Select(*dialog, ReportBandKind::Detail);
    EXPECT_EQ(dialog->HeightEdit->text(), QStringLiteral("10"));
    dialog->HeightEdit->setText(QStringLiteral("12"));
    dialog->ApplyButton->click();
    EXPECT_EQ(first.BandHeight, 12);
    EXPECT_EQ(second.BandHeight, 20);
}

TEST_F(BandPropertiesTest, TheDesignerMarksAnyChangeWhicheverButtonEndsTheDialog)
{
    canvas.Page = CReportView::DefaultDesign();
    const auto run = [&](bool change) {
        ModalDialogs<CBandPropertyDlg> user([&](CBandPropertyDlg &dialog) {
            if (change)
                Tick(dialog, ReportBandKind::PageHeader, true);
            dialog.CancelButton()->click();
        });
        canvas.OnCommand(ID_BAND_PROPERTIES);
        EXPECT_EQ(user.count, 1);
    };
    run(false);
    EXPECT_EQ(canvas.Modified, 0);
    run(true);
    EXPECT_EQ(canvas.Modified, 1);
    EXPECT_EQ(BandKinds(*canvas.Page), (QList<qint32>{1, 2, 3, 6, 0}));
    EXPECT_EQ(canvas.Page->Band(4)->Rect, (ReportRect{2000, -2000, 19000, -3600}));
    EXPECT_EQ(canvas.Page->Band(0)->Rect.top, -3600);
}

} // namespace
} // namespace vesk::test
