// The property dialogs of the tree, collection list, icon board, tab control,
// static text and drop-down, each opened from "属性设置" on its control and
// confirmed without a change: the saved design keeps its bytes. Both engines.
#include "property_dialogs_fixture.h"

#include "designer/properties/icon_grid_property.h"
#include "designer/properties/list_ctrl_property.h"
#include "designer/properties/select_property.h"
#include "designer/properties/static_property.h"
#include "designer/properties/tab_ctrl_property.h"
#include "designer/properties/tree_property.h"

#include <QPushButton>

namespace vesk::test {
namespace {

using PropertyRoundTripTest = PropertyDialogsTest;

TEST_P(PropertyRoundTripTest, EachDialogConfirmedUnchangedKeepsTheDesignsBytes)
{
    using Confirm = void (PropertyRoundTripTest::*)(const QString &);
    const struct {
        const char *name;
        Confirm confirm;
    } cases[] = {
        {"部门树", &PropertyRoundTripTest::ConfirmUnchanged<CTreeProperty>},
        {"明细", &PropertyRoundTripTest::ConfirmUnchanged<CListCtrlProperty>},
        {"车辆", &PropertyRoundTripTest::ConfirmUnchanged<CIconGridProperty>},
        {"页签", &PropertyRoundTripTest::ConfirmUnchanged<CTabCtrlProperty>},
        {"标题", &PropertyRoundTripTest::ConfirmUnchanged<CStaticPropertyDlg>},
        {"类别", &PropertyRoundTripTest::ConfirmUnchanged<CSelectProperty>},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        view->Modified = 0;
        ASSERT_NO_FATAL_FAILURE((this->*c.confirm)(name));
        EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(view->Modified, 1) << c.name;
        ASSERT_NO_FATAL_FAILURE(Save());
        EXPECT_TRUE(StoredBytes(kNode) == originalBytes) << c.name;
    }
}

} // namespace

VESK_DATABASE_TEST_SUITE(PropertyRoundTripTest);

} // namespace vesk::test
