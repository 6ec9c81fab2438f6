// The identity card's photo on one panel: the card field reads a card and hands
// its photo to the panel's picture control, which uploads it and shows it once
// the upload is answered; in network mode that answer comes later, from the
// application server on 127.0.0.1. The card texts go to their fields.
#include "control_test_support.h"
#include "fake_id_card_reader.h"
#include "panel_record_driver.h"
#include "server/server_fixture.h"
#include "support/event_wait.h"
#include "support/panel_designs.h"

#include "controls/edit_ch.h"
#include "controls/picture_ch.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "data/ado_connection.h"
#include "platform/program_folder.h"

#include <QFile>
#include <QGuiApplication>

namespace vesk::test {
namespace {

constexpr int kCardPanelNode = 402;

class IdCardPhotoTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterControls();
        previous_ = SetIdCardReaderFactory(
            [this] { return std::make_unique<FakeIdCardReader>(FakeIdCardReader::FailNowhere, log); });

        auto root = PanelDesign(QSize(420, 300), QStringLiteral("读卡"), QStringLiteral("读卡面板"), 2);
        CDlgFile &card = AddControl(*root, 3, {20, 20, 160, 22}, QStringLiteral("读卡"));
        SlotI(card, 4) = -1;
        SlotE(card, 0) = CEditCh::AssistIdCard;
        SlotE(card, 1) = 1;
        SlotS(card, 7) = QStringLiteral("姓名=姓名;照片=照片");
        CDlgFile &name = AddControl(*root, 3, {20, 60, 160, 22}, QStringLiteral("姓名"));
        SlotI(name, 4) = -1;
        SlotE(name, 1) = 1;
        AddControl(*root, 9, {200, 20, 200, 150}, QStringLiteral("照片"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kCardPanelNode, 0, QStringLiteral("读卡"), 2, 0}, root.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetIdCardReaderFactory(previous_);
        ServerTest::TearDown();
    }

    FakeIdCardReader::Log log;

private:
    IdCardReaderFactory previous_;
};

TEST_P(IdCardPhotoTest, TheCardsPhotoIsUploadedAndShownByItsPictureControl)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        network ? useNetwork() : useLocal();
        CMyLog panel;
        panel.SetNodeID(kCardPanelNode);
        ASSERT_TRUE(panel.LoadPanel());
        auto *card = PanelRecordDriver::Find<CEditCh>(&panel, QStringLiteral("读卡"));
        auto *photo = PanelRecordDriver::Find<CPictureCh>(&panel, QStringLiteral("照片"));
        ASSERT_TRUE(card && photo);

        EXPECT_EQ(Command(card, CMD_INPUT_ASSIST), 1);
        EXPECT_EQ(panel.GetControlValue(QStringLiteral("姓名")), QStringLiteral("张三"));
        ASSERT_TRUE(waitUntil([&] { return photo->Picture().HasPicture(); }));
        EXPECT_EQ(photo->Picture().Image().size(), QSize(26, 32));
        EXPECT_EQ(photo->FileName(), QStringLiteral("身份证照片.bmp"));
        ASSERT_FALSE(photo->StoredName().isEmpty());
        EXPECT_EQ(photo->GetValue(), QStringLiteral("身份证照片.bmp:") + photo->StoredName());
        // The upload is kept where a save of the record takes it from.
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temporary/") + photo->StoredName())));
        EXPECT_EQ(boxes.count(), 0);
    }
}

VESK_SERVER_TEST_SUITE(IdCardPhotoTest);

} // namespace
} // namespace vesk::test
