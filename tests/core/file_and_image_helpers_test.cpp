/*
 * Checks the file and directory helpers, the combo box selection helpers and image saving.
 * SelectStoredText selects an exact match, or else keeps the text as the box's stored value.
 * StoredComboText reports the chosen entry or the kept text. ChosenComboEntry ignores an entry
 * once other text is typed over it, and ForgetStoredText clears the selection and the kept text.
 * SaveImageAs writes a copy beside the source, named by the requested format.
 */
#include "core/combo_select.h"
#include "core/file_helpers.h"
#include "core/image_convert.h"
#include "support/test_env.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileHelpersTest, FilesAndDirectories)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(DirectoryExists(dir.path()));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(DirectoryExists(QString()));

    // Stored paths with backslashes, one level created at a time.
    const QString userData = dir.path() + QStringLiteral("\\UserData");
    // The backslash path is created on disk, and asking again for a directory that already exists
    // still succeeds.
    EXPECT_TRUE(EnsureDirectory(userData));
    EXPECT_TRUE(DirectoryExists(dir.filePath(QStringLiteral("UserData"))));
    EXPECT_TRUE(EnsureDirectory(userData));
    // Only one missing level is made: "x\y" fails because "x" is absent, and a path naming a file
    // also fails.
    EXPECT_FALSE(EnsureDirectory(dir.path() + QStringLiteral("\\x\\y")));
    EXPECT_FALSE(EnsureDirectory(file));
}

TEST(ComboSelectTest, SelectsTheFirstExactMatch)
{
    QComboBox combo;
    // With no items, or with no box, the call returns 0.
    EXPECT_EQ(SelectComboItemByText(QStringLiteral("a"), &combo), 0);
    EXPECT_EQ(SelectComboItemByText(QStringLiteral("a"), nullptr), 0);
    combo.addItems({QStringLiteral("客户"), QStringLiteral("Name"), QStringLiteral("name"),
                    QStringLiteral("name")});
    combo.setCurrentIndex(0);
    // Matching is exact and case-sensitive and takes the first hit, so "name" selects index 2, not
    // "Name" at 1 or the duplicate at 3.
    EXPECT_EQ(SelectComboItemByText(QStringLiteral("name"), &combo), 1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(SelectComboItemByText(QStringLiteral("NAME"), &combo), 0);
    // A miss, including a prefix such as "nam", returns 0 and leaves the selection at 2.
    EXPECT_EQ(SelectComboItemByText(QStringLiteral("nam"), &combo), 0);
    EXPECT_EQ(combo.currentIndex(), 2);
}

// A stored value comes back by its whole text: "车辆参数-13" is not "车辆参数-134"
// listed before it, nor is "" the first entry; one the list does not hold selects
// none, shows, and is what the list stands for until an entry is chosen.
TEST(ComboSelectTest, AStoredTextIsSelectedWholeAndKeptWhenNotListed)
{
    const QStringList entries{QStringLiteral("车辆参数-134"), QStringLiteral("车辆参数-13"), QStringLiteral("Name")};
    const struct {
        const char *stored;
        int selected;
    } cases[] = {{"车辆参数-13", 1}, {"车辆参数-1", -1}, {"", -1}, {"name", -1}, {"Name", 2}};
    for (const bool editable : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.stored) + (editable ? " editable" : ""));
            QComboBox combo;
            combo.setEditable(editable);
            combo.addItems(entries);
            const QString stored = QString::fromUtf8(c.stored);
            // Only a whole, case-sensitive match selects, so "车辆参数-1" and "name" select nothing;
            // an empty stored text also selects nothing and reads back as empty.
            EXPECT_EQ(SelectStoredText(&combo, stored), c.selected >= 0);
            EXPECT_EQ(combo.currentIndex(), c.selected);
            EXPECT_EQ(ChosenComboEntry(&combo), c.selected);
            EXPECT_EQ(StoredComboText(&combo), stored);
            // Shown: greyed in a list, as the box's text where one can type.
            if (editable)
                EXPECT_EQ(combo.currentText(), stored);
            else
                EXPECT_EQ(combo.placeholderText(), c.selected >= 0 ? QString() : stored);
            // Refilled, the list still stands for it; an entry chosen replaces it.
            if (c.selected < 0 && !stored.isEmpty()) {
                // After clearing and refilling, a non-editable box still reports the kept text,
                // which is held apart from the items.
                combo.clear();
                combo.addItems(entries);
                if (!editable)
                    EXPECT_EQ(StoredComboText(&combo), stored);
            }
            combo.setCurrentIndex(0);
            EXPECT_EQ(StoredComboText(&combo), entries[0]);
            // Forgetting drops the selection to -1 and discards the kept text.
            ForgetStoredText(&combo);
            EXPECT_EQ(combo.currentIndex(), -1);
            EXPECT_EQ(StoredComboText(&combo), QString());
        }
    }
}

// In a box one can type into, the entry selected before the typing is no choice,
// and typed text is no stored value.
TEST(ComboSelectTest, TextTypedOverAnEntryIsNoChoice)
{
    QComboBox combo;
    combo.setEditable(true);
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.addItems({QStringLiteral("地址"), QStringLiteral("电话")});
    SelectStoredText(&combo, QStringLiteral("地址"));
    combo.setEditText(QStringLiteral("Mobile"));
    // After setEditText, Qt's index stays 0, but the helpers treat typed text that differs from
    // that entry as no choice and report no stored value.
    EXPECT_EQ(combo.currentIndex(), 0); // what Qt keeps
    EXPECT_EQ(ChosenComboEntry(&combo), -1);
    EXPECT_EQ(StoredComboText(&combo), QString());
    // Over a kept text as well.
    SelectStoredText(&combo, QStringLiteral("手机"));
    EXPECT_EQ(StoredComboText(&combo), QStringLiteral("手机"));
    combo.setEditText(QStringLiteral("Mobile"));
    // Typing also discards a kept text; choosing entry 1 afterwards reports that entry.
    EXPECT_EQ(StoredComboText(&combo), QString());
    combo.setCurrentIndex(1);
    EXPECT_EQ(StoredComboText(&combo), QStringLiteral("电话"));
}

class SaveImageAsTest : public ::testing::Test {
protected:
    // Writes a 40 by 30 green image with a red top-left pixel, so a lossless copy can be checked
    // at that pixel.
    QString makeImage(const QString &name, const char *format)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        image.setPixel(0, 0, qRgb(255, 0, 0));
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(SaveImageAsTest, FormatAndNameFollowTheFormatText)
{
    const QString source = makeImage(QStringLiteral("a.bmp"), "BMP");
    // The extension is matched without case and normalised, ".jpg" to ".jpeg" and ".tif" to
    // ".tiff", and an unknown or empty format falls back to JPEG.
    const struct {
        const char *format;
        const char *name;
        const char *detected;
    } cases[] = {
        {".png", "a.png", "png"},  {".PNG", "a.png", "png"},   {".bmp", "a.bmp", "bmp"},
        {".gif", "a.gif", "gif"},  {".jpg", "a.jpeg", "jpeg"}, {".tif", "a.tiff", "tiff"},
        {".xyz", "a.jpeg", "jpeg"}, {"", "a.jpeg", "jpeg"},
    };
    for (const auto &c : cases) {
        QString output = QStringLiteral("unchanged");
        ASSERT_TRUE(SaveImageAs(source, QLatin1String(c.format), output)) << c.format;
        EXPECT_EQ(output, dir_.filePath(QLatin1String(c.name))) << c.format;
        QImageReader reader(output);
        EXPECT_EQ(reader.format(), QByteArray(c.detected)) << c.format;
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), QSize(40, 30)) << c.format;
        // JPEG is lossy, so only the other formats are checked for the exact red pixel; OR-ing in
        // full alpha leaves the alpha channel out of the comparison.
        if (QByteArray(c.detected) != "jpeg") {
            EXPECT_EQ(back.pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0)) << c.format;
        }
    }
}

TEST_F(SaveImageAsTest, PathsWithoutExtensionAndFailures)
{
    const QString bare = makeImage(QStringLiteral("scan"), "PNG");
    QString output;
    ASSERT_TRUE(SaveImageAs(bare, QStringLiteral(".png"), output));
    // A source with no extension gets the new one appended, and the dot in the folder name "v1.2"
    // is not taken as an extension.
    EXPECT_EQ(output, bare + QStringLiteral(".png"));

    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("v1.2")));
    const QString inDottedFolder = makeImage(QStringLiteral("v1.2/pic"), "PNG");
    ASSERT_TRUE(SaveImageAs(inDottedFolder, QStringLiteral(".bmp"), output));
    EXPECT_EQ(output, inDottedFolder + QStringLiteral(".bmp"));

    output = QStringLiteral("unchanged");
    // A missing source fails the call and leaves the output text as it was.
    EXPECT_FALSE(SaveImageAs(dir_.filePath(QStringLiteral("missing.bmp")), QStringLiteral(".png"), output));
    EXPECT_EQ(output, QStringLiteral("unchanged"));

    QByteArray encoder;
    // Encoder lookup matches the MIME type exactly, so "image/PNG" fails.
    EXPECT_TRUE(GetEncoderClsid(QStringLiteral("image/png"), encoder));
    EXPECT_FALSE(GetEncoderClsid(QStringLiteral("image/PNG"), encoder));
    EXPECT_FALSE(GetEncoderClsid(QStringLiteral("image/x-none"), encoder));
}

} // namespace
