// The map on the real browser with the program's own map page, on both engines:
// lines from the rows of its line query and markers from the first row of its
// marker query, with a command's parameters as SQL literals; markers from a
// command's parameters, whose texts reach the page as data; removing both; the
// parameter panel for what the command left open; and tiles only from the folder
// the settings name, a blank ground without it.
#include "control_test_support.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/assist_pages.h"
#include "support/event_wait.h"
#include "support/grab_png.h"

#include "controls/dt_html_view.h"
#include "runtime/panel_steps.h"

#include "core/settings_file.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

namespace vesk::test {
namespace {

constexpr int kTrackPanelNode = 440;

const QColor kMarkerColour(0x15, 0x65, 0xc0);
const QColor kTileColour(200, 230, 201);

// Reddish pixels: the line, drawn half transparent over the ground.
int LinePixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            count += c.red() > 200 && c.green() < 140 && c.blue() < 140 ? 1 : 0;
        }
    return count;
}

QJsonObject Described(CDTHtmlView *map)
{
    return QJsonDocument::fromJson(map->CallFunction(QStringLiteral("DescribeMap"), QString()).toUtf8()).object();
}

int Count(CDTHtmlView *map, const char *what)
{
    return Described(map).value(QLatin1String(what)).toArray().size();
}

CDTHtmlView *CreateMap(RecordingParent &parent, const QString &lineSql, const QString &markSql,
                       const QString &paramPanel = QString())
{
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("地图");
    SlotS(design, 1) = paramPanel;
    SlotS(design, 2) = lineSql;
    SlotS(design, 3) = markSql;
    design.Width = 420;
    design.Height = 300;
    parent.resize(440, 320);
    parent.show();
    return CreateFromDesign<CDTHtmlView>(design, &parent);
}

class MapTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(LayAssistPages(folder.path()));
        exec(QStringLiteral("create table 轨迹(ID int primary key, 车号 varchar(20), 位置 varchar(40))"));
        exec(QStringLiteral("insert into 轨迹 values(1, '京A1', '116.30,39.90')"));
        exec(QStringLiteral("insert into 轨迹 values(2, '京A1', '')"));
        exec(QStringLiteral("insert into 轨迹 values(3, '京A1', '116.35,39.93')"));
        exec(QStringLiteral("insert into 轨迹 values(4, '京A1', '116.40,39.91')"));
        exec(QStringLiteral("insert into 轨迹 values(5, '京B2', '116.32,39.88')"));
        exec(QStringLiteral("insert into 轨迹 values(6, '京B2', '116.38,39.87')"));
        exec(QStringLiteral("create table 车辆(ID int primary key, 车号 varchar(20), 说明 varchar(60), 位置 varchar(40))"));
        exec(QStringLiteral("insert into 车辆 values(1, '京A1', '司机 \"王\"<b>', '116.35,39.93')"));
        exec(QStringLiteral("insert into 车辆 values(2, '京A1', '第二行', '116.36,39.95')"));
        exec(QStringLiteral("insert into 车辆 values(3, '京?9', '问号', '116.37,39.96')"));
    }

    const QString lineSql = QStringLiteral("select 位置 from 轨迹 where 车号='?车号' order by ID");
    const QString markSql = QStringLiteral("select 车号,说明,位置 from 车辆 where 车号='?车号' order by ID");
    RecordingParent parent;
};

TEST_P(MapTest, QueriesAndParametersDrawLinesAndMarkers)
{
    CDTHtmlView *map = CreateMap(parent, lineSql, markSql);
    EXPECT_EQ(map->Kind(), CONTROL_MAP);
    EXPECT_EQ(map->Url(), QUrl::fromLocalFile(folder.file(QStringLiteral("Assist/Gps/Ditu.html"))));
    // A line asked for while the page loads is drawn once it has loaded.
    EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("车号=京A1")), 1);
    ASSERT_TRUE(map->WaitForLoad(vesk::test::kPatienceMs));
    ASSERT_TRUE(waitUntil([&] { return Count(map, "lines") == 1; }));
    // The rows' values in order, the empty one left out.
    EXPECT_EQ(Described(map).value(QStringLiteral("lines")).toArray()[0].toObject().value(QStringLiteral("points")),
              (QJsonArray{QJsonArray{116.30, 39.90}, QJsonArray{116.35, 39.93}, QJsonArray{116.40, 39.91}}));
    EXPECT_FALSE(Described(map).value(QStringLiteral("tiles")).toBool());

    // Each command fills its own copy of the query: the other car's line is drawn
    // beside the first. A value with quotes stays one literal and finds no rows,
    // and a query without rows leaves the map as it was.
    EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("车号=京B2")), 1);
    ASSERT_TRUE(waitUntil([&] { return Count(map, "lines") == 2; }));
    EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("车号=x' or '1'='1")), 1);
    EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("车号=京C3")), 1);
    // Without a value the "?" is left: no query, answered 1 all the same.
    EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("别的=1")), 1);

    // The marker query's first row: its three columns are title, content and place.
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京A1")), 1);
    ASSERT_TRUE(waitUntil([&] { return Count(map, "markers") == 1; }));
    EXPECT_EQ(Count(map, "lines"), 2);
    QJsonObject marker = Described(map).value(QStringLiteral("markers")).toArray()[0].toObject();
    EXPECT_EQ(marker.value(QStringLiteral("title")).toString(), QStringLiteral("京A1"));
    EXPECT_EQ(marker.value(QStringLiteral("content")).toString(), QStringLiteral("司机 \"王\"<b>"));
    EXPECT_DOUBLE_EQ(marker.value(QStringLiteral("lng")).toDouble(), 116.35);
    EXPECT_DOUBLE_EQ(marker.value(QStringLiteral("lat")).toDouble(), 39.93);
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("别的=1")), 0);

    // A marker from the parameters; texts that would end the template's strings or
    // run script arrive as they were sent.
    const QString content = QStringLiteral("\"},x:alert(1),y:{\"a\\\" </script>'`${1}");
    EXPECT_EQ(Command(map, CMD_MAP_MARKER,
                      QStringLiteral("Title=站点&Content=%1&XY=116.42,39.95&Title=后来的").arg(content)),
              1);
    ASSERT_TRUE(waitUntil([&] { return Count(map, "markers") == 2; }));
    marker = Described(map).value(QStringLiteral("markers")).toArray()[1].toObject();
    EXPECT_EQ(marker.value(QStringLiteral("title")).toString(), QStringLiteral("站点"));
    EXPECT_EQ(marker.value(QStringLiteral("content")).toString(), content);
    // Without XY nothing is drawn.
    EXPECT_EQ(Command(map, CMD_MAP_MARKER, QStringLiteral("Title=甲&Content=乙")), 0);
    // A "?" in a value is the command's own, no parameter left unfilled.
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京?9")), 1);
    ASSERT_TRUE(waitUntil([&] { return Count(map, "markers") == 3; }));
    EXPECT_EQ(Described(map).value(QStringLiteral("markers")).toArray()[2].toObject().value(QStringLiteral("title")),
              QStringLiteral("京?9"));

    EXPECT_TRUE(waitUntil([&] { return pixelsNear(map, kMarkerColour) > 2 * 100 && LinePixels(map) > 150; }))
        << pixelsNear(map, kMarkerColour) << " marker and " << LinePixels(map) << " line pixels";
    grabToPng(&parent, QStringLiteral("map_markers_lines_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    EXPECT_EQ(Command(map, CMD_MAP_CLEAR_LINES), 1);
    EXPECT_EQ(Command(map, CMD_MAP_CLEAR_MARKERS), 1);
    EXPECT_TRUE(waitUntil([&] { return Count(map, "lines") == 0 && Count(map, "markers") == 0; }));
    EXPECT_EQ(Command(map, CMD_SET_VALUE, QStringLiteral("x")), 0);
    EXPECT_EQ(Command(map, CMD_HIDE), 1);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(MapTest, TheParameterPanelFillsWhatTheCommandLeftOpen)
{
    auto parameters = PanelDesign(QSize(200, 100), QStringLiteral("选择车辆"));
    AddControl(*parameters, 3, {10, 10, 120, 22}, QStringLiteral("车号"));
    StorePanel(db, ModelNodeRow{kTrackPanelNode, 0, QStringLiteral("选择车辆"), 3, 1}, parameters.get());
    CDTHtmlView *map = CreateMap(parent, lineSql, QString(), QStringLiteral("选择车辆-440"));
    ASSERT_TRUE(map->WaitForLoad(vesk::test::kPatienceMs));
    {
        ModalPanels user([](CMyLog &panel) { panel.EndDialog(platform::IDCANCEL); });
        EXPECT_EQ(Command(map, CMD_MAP_LINE), 1);
        EXPECT_EQ(user.nodes, QList<int>{kTrackPanelNode});
    }
    {
        ModalPanels user([](CMyLog &panel) {
            panel.ValuesDocument = QStringLiteral("<Contents><车号>京B2</车号></Contents>");
            panel.EndDialog(platform::IDOK);
        });
        EXPECT_EQ(Command(map, CMD_MAP_LINE), 1);
        EXPECT_EQ(user.nodes, QList<int>{kTrackPanelNode});
    }
    ASSERT_TRUE(waitUntil([&] { return Count(map, "lines") == 1; }));
    EXPECT_EQ(Described(map).value(QStringLiteral("lines")).toArray()[0].toObject().value(QStringLiteral("points")),
              (QJsonArray{QJsonArray{116.32, 39.88}, QJsonArray{116.38, 39.87}}));
    // A command that fills everything asks nothing; an empty marker query answers 0.
    {
        ModalPanels user([](CMyLog &panel) { panel.EndDialog(platform::IDCANCEL); });
        EXPECT_EQ(Command(map, CMD_MAP_LINE, QStringLiteral("车号=京A1")), 1);
        EXPECT_TRUE(user.nodes.isEmpty());
    }
    ASSERT_TRUE(waitUntil([&] { return Count(map, "lines") == 2; }));
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京A1")), 0);
}

// A configured message fills the map's "name=value&..." parameters: each value is
// one value, its own "&" and "=" split nothing, and a query takes it as a literal.
TEST_P(MapTest, AMessagesValuesReachTheMapWhole)
{
    CDTHtmlView *map = CreateMap(parent, lineSql, markSql);
    ASSERT_TRUE(map->WaitForLoad(vesk::test::kPatienceMs));
    const QMap<QString, QString> values{{QStringLiteral("标题"), QStringLiteral("甲&乙=丙")},
                                        {QStringLiteral("说明"), QStringLiteral("x&XY=0,0")},
                                        {QStringLiteral("坐标"), QStringLiteral("116.42,39.95")},
                                        {QStringLiteral("车"), QStringLiteral("京B2&车号=京A1")}};
    parent.answer = [&](int code, ControlCommandRecord &record) -> LRESULT {
        if (code == CMD_GET_VALUE) {
            if (!values.contains(record.target))
                return 0;
            record.value = values.value(record.target);
            record.delivered = 1;
            return 1;
        }
        if (record.target != QStringLiteral("地图"))
            return 0;
        record.delivered = 1;
        return SendDataChange(map, code, &record);
    };
    QWidget sender(&parent);
    const auto send = [&](int code, const char *parameter) {
        SendControlMessages(QStringLiteral("<Contents><ITEM ACCEPT=\"地图\" SENDCON=\"0\" MESSAGETYPE=\"%1\" "
                                           "MESSAGEPAR=\"%2\"/></Contents>")
                                .arg(code)
                                .arg(QString::fromUtf8(parameter).toHtmlEscaped()),
                            &sender);
    };
    send(CMD_MAP_MARKER, "Title=?标题&Content=?说明&XY=?坐标");
    ASSERT_TRUE(waitUntil([&] { return Count(map, "markers") == 1; }));
    const QJsonObject marker = Described(map).value(QStringLiteral("markers")).toArray()[0].toObject();
    EXPECT_EQ(marker.value(QStringLiteral("title")).toString(), QStringLiteral("甲&乙=丙"));
    EXPECT_EQ(marker.value(QStringLiteral("content")).toString(), QStringLiteral("x&XY=0,0"));
    EXPECT_DOUBLE_EQ(marker.value(QStringLiteral("lng")).toDouble(), 116.42);

    // The car's value is one literal: no car bears it, so no line is drawn for it
    // (B2's would be, were it split); then A1's line is the only one.
    send(CMD_MAP_LINE, "车号=?车");
    send(CMD_MAP_LINE, "车号=京A1");
    ASSERT_TRUE(waitUntil([&] { return Count(map, "lines") == 1; }));
    runEventsFor(100);
    EXPECT_EQ(Count(map, "lines"), 1);
    EXPECT_EQ(Described(map).value(QStringLiteral("lines")).toArray()[0].toObject().value(QStringLiteral("points")),
              (QJsonArray{QJsonArray{116.30, 39.90}, QJsonArray{116.35, 39.93}, QJsonArray{116.40, 39.91}}));
}

VESK_DATABASE_TEST_SUITE(MapTest);

// The tile of (z, x, y) that holds the place, as tile folders number them.
QPoint TileOf(double lng, double lat, int zoom)
{
    const double n = std::pow(2.0, zoom);
    const double latRad = qDegreesToRadians(lat);
    return QPoint(int((lng + 180.0) / 360.0 * n), int((1.0 - std::asinh(std::tan(latRad)) / M_PI) / 2.0 * n));
}

TEST(MapTiles, TilesComeOnlyFromTheFolderTheSettingsName)
{
    ProgramFolderScope folder;
    ASSERT_TRUE(LayAssistPages(folder.path()));
    QTemporaryDir tiles;
    // The ground around one place at zoom 14, where the page shows a lone marker.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(kTileColour);
    const QPoint centre = TileOf(116.40, 39.91, 14);
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QString path = tiles.filePath(QStringLiteral("14/%1/%2.png").arg(centre.x() + dx).arg(centre.y() + dy));
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(tile.save(path));
        }

    const struct {
        const char *name;
        QString setting;
        bool tiles;
    } cases[] = {
        {"no setting, no default folder: blank", QString(), false},
        {"a folder that does not exist: blank", QStringLiteral("无此目录"), false},
        {"the tile folder", tiles.path(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("MapTileFolder"), c.setting));
        EXPECT_EQ(CDTHtmlView::TileUrlTemplate().isEmpty(), !c.tiles);
        RecordingParent parent;
        CDTHtmlView *map = CreateMap(parent, QString(), QString());
        EXPECT_EQ(Command(map, CMD_MAP_MARKER, QStringLiteral("Title=终点&Content=到达&XY=116.40,39.91")), 1);
        ASSERT_TRUE(map->WaitForLoad(vesk::test::kPatienceMs));
        ASSERT_TRUE(waitUntil([&] { return Count(map, "markers") == 1; }));
        EXPECT_EQ(Described(map).value(QStringLiteral("tiles")).toBool(), c.tiles);
        EXPECT_EQ(Described(map).value(QStringLiteral("zoom")).toInt(), 14);
        EXPECT_TRUE(waitUntil([&] { return pixelsNear(map, kMarkerColour) > 100; }));
        if (c.tiles) {
            EXPECT_TRUE(waitUntil([&] { return pixelsNear(map, kTileColour, 3) > 420 * 300 * 9 / 10; }));
        } else {
            runEventsFor(300);
            EXPECT_EQ(pixelsNear(map, kTileColour, 3), 0);
        }
        grabToPng(&parent, c.tiles ? QStringLiteral("map_tiles") : QStringLiteral("map_blank"));
    }
    // The setting's folder is used as a file address, with the page's tile numbers.
    EXPECT_EQ(CDTHtmlView::TileUrlTemplate(),
              QUrl::fromLocalFile(tiles.path() + u'/').toString(QUrl::FullyEncoded) + QStringLiteral("{z}/{x}/{y}.png"));
}

} // namespace
} // namespace vesk::test
