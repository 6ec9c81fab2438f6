// Files written whole or not at all on a disk with a few pages left: a write the
// disk takes only part of (the kernel's short write, then "no space") fails in the
// system's words, leaves no file and keeps the one that stood there; what fits is
// written. The settings file, pictures and images go the same way.
#include "platform/image_encoders.h"
#include "platform/private_profile.h"
#include "platform/whole_file.h"

#include "support/full_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vesk::test::FullFolder;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

TEST(WholeFileTest, WhatTheDiskCannotTakeWholeLeavesNothingAndTheFileBeforeStays)
{
    FullFolder full;
    VESK_REQUIRE_FULL_FOLDER(full);
    const QString target = full.file(QStringLiteral("a.txt"));
    ASSERT_TRUE(platform::writeWholeFile(target, "old"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::link(target, full.file(QStringLiteral("b.txt"))));
    ASSERT_TRUE(full.Fill(8192));

    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("source.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(10240, 's')), 10240);
    }
    // 10240 bytes into 8192 free: the first write is cut short, the next refused.
    const struct {
        const char *what;
        std::function<bool(QString *)> write;
    } refused[] = {
        {"bytes", [&](QString *e) { return platform::writeWholeFile(target, QByteArray(10240, 'n'), e); }},
        {"copy", [&](QString *e) { return platform::copyWholeFile(source, target, e); }},
        {"pieces",
         [&](QString *e) {
             platform::WholeFileWriter file(target);
             bool written = file.open();
             for (int i = 0; i < 12; ++i)
                 written = file.write(QByteArray(1000, 'p')) && written;
             written = file.commit() && written;
             *e = file.errorText();
             return written;
         }},
        {"image", [&](QString *e) {
             QImage image(80, 80, QImage::Format_RGB32);
             image.fill(Qt::red);
             return platform::writeImageFile(image, target, "BMP", e);
         }},
        {"settings", [&](QString *e) {
             e->clear();
             return platform::writeProfileString(target, QStringLiteral("BaseSet"), QStringLiteral("Key"),
                                                 QString(12000, u'k'));
         }},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        QString error;
        EXPECT_FALSE(r.write(&error));
        if (QLatin1String(r.what) != QLatin1String("settings")) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件"))) << qPrintable(error);
            EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << qPrintable(error);
        }
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_EQ(full.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    }

    // What fits is written, through the link too, with the file's permissions.
    ASSERT_TRUE(platform::writeWholeFile(full.file(QStringLiteral("b.txt")), QByteArray(4096, 'n')));
    EXPECT_EQ(ReadAll(target), QByteArray(4096, 'n'));
    EXPECT_TRUE(QFileInfo(full.file(QStringLiteral("b.txt"))).isSymLink());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(target) & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(full.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

} // namespace
