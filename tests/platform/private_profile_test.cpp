#include "platform/codepage.h"
#include "platform/private_profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

class PrivateProfileTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("system.ini")); }
    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path());
        // ASSERT in a void helper returns only from the helper, so the calling test carries on
        // after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        // A missing or unreadable file reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString read(const QString &section, const QString &key) const
    {
        return platform::readProfileString(path(), section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir_;
};

TEST_F(PrivateProfileTest, ReadsByTheProfileRules)
{
    writeBytes(platform::toCodePage936(QStringLiteral(
        "; settings\r\n"
        "[Other]\r\nServer=wrong\r\n"
        "[ baseset ]\r\n"
        "  Server  =  192.168.0.9  \r\n"
        "Caption=\"  公司 管理 \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        ";Port=1\r\n"
        "Empty=\r\n"
        "Server=second\r\n"
        "[BaseSet]\r\nPort=8000\r\n")));
    // Expected results, traced through the file above. Section and key match without regard to
    // case, and "[ baseset ]" matches with its spaces ignored. Spaces around the key and value are
    // trimmed. Matching double or single quotes are removed but keep the spaces inside, while an
    // unmatched quote stays. The first Server wins over "second". Port=8000 sits in a repeated
    // [BaseSet] header, which is not read.
    const struct {
        const char *section;
        const char *key;
        QString expected;
    } cases[] = {
        {"BaseSet", "server", QStringLiteral("192.168.0.9")},
        {"Other", "Server", QStringLiteral("wrong")},
        {"BaseSet", "Caption", QStringLiteral("  公司 管理 ")},
        {"BaseSet", "Single", QStringLiteral("x")},
        {"BaseSet", "Half", QStringLiteral("\"open")},
        {"BaseSet", "Port", QStringLiteral("<none>")}, // commented out; a second section is not read
        {"BaseSet", "Empty", QString()},
        {"BaseSet", "Missing", QStringLiteral("<none>")},
        {"NoSuch", "Server", QStringLiteral("<none>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(PrivateProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Server")), QStringLiteral("<none>"));
}

TEST_F(PrivateProfileTest, LongValuesComeBackWhole)
{
    // 300 copies of one CJK character, then "end", so a value cut short anywhere loses its end
    // marker.
    const QString value = QString(300, QChar(0x4E2D)) + QStringLiteral("end");
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"),
                                             QStringLiteral("Long"), value));
    EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Long")), value);
}

// A file past the size of any settings file is not read at all, nor written to:
// its keys read as missing, and why is said. One byte less is a settings file.
TEST_F(PrivateProfileTest, AFileFarTooLargeIsNeitherReadNorWritten)
{
    const QByteArray head = "[BaseSet]\r\nNetSign=1\r\nX=";
    // Three sizes: exactly the limit, one byte over it, and 64 MiB.
    for (const qint64 size : {platform::MaxProfileFileSize, platform::MaxProfileFileSize + 1, qint64(64) << 20}) {
        SCOPED_TRACE(size);
        // The padding brings the file to exactly size bytes, with NetSign as the key that is
        // checked. The value X runs to the end of the file.
        writeBytes(head + QByteArray(size - head.size(), 'a'));
        const bool tooLarge = size > platform::MaxProfileFileSize;
        EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("NetSign")), tooLarge ? QStringLiteral("<none>") : QStringLiteral("1"));
        QByteArray content;
        QString problem;
        EXPECT_EQ(platform::readProfileFile(path(), &content, &problem), !tooLarge);
        EXPECT_EQ(problem.isEmpty(), !tooLarge) << qPrintable(problem);
        EXPECT_EQ(content.size(), tooLarge ? 0 : size);
        EXPECT_EQ(problem.contains(QStringLiteral("system.ini\"过大")), tooLarge) << qPrintable(problem);
        EXPECT_EQ(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("Port"), QStringLiteral("81")), !tooLarge);
        // A refused write must leave the size unchanged. An accepted write of Port changes it, so
        // the size differs exactly when the file was small enough.
        EXPECT_EQ(bytes().size() == size, tooLarge);
    }
}

TEST_F(PrivateProfileTest, WritesKeysInPlaceAndKeepsEveryOtherByte)
{
    const QByteArray before = platform::toCodePage936(QStringLiteral(
        "[BaseSet]\r\nServer=a\r\n; 注释\r\nPort=1\r\n\r\n[Other]\r\nX=1"));
    writeBytes(before);
    // The section and key are given in other cases than in the file. The expected bytes show that
    // the line is rewritten in place, using the key's spelling from this call (PORT).
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("baseset"),
                                             QStringLiteral("PORT"), QStringLiteral("服务器")));
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"),
                                             QStringLiteral("NetSign"), QStringLiteral("1")));
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("Other"),
                                             QStringLiteral("Y"), QStringLiteral("2")));
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("New"),
                                             QStringLiteral("Z"), QStringLiteral("3")));
    // NetSign is added after the last key of BaseSet and before its blank line. Y follows X=1,
    // which gets the line end it lacked. [New] goes at the end of the file.
    const QByteArray expected = platform::toCodePage936(QStringLiteral(
        "[BaseSet]\r\nServer=a\r\n; 注释\r\nPORT=服务器\r\nNetSign=1\r\n\r\n"
        "[Other]\r\nX=1\r\nY=2\r\n[New]\r\nZ=3\r\n"));
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Port")), QStringLiteral("服务器"));
}

TEST_F(PrivateProfileTest, NewFileIsCodePage936WithWindowsLineBreaks)
{
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"),
                                             QStringLiteral("Caption"), QStringLiteral("管理系统")));
    // The value appears as code page 936 bytes, with no byte-order mark and with CRLF line ends.
    EXPECT_EQ(bytes(), QByteArray("[BaseSet]\r\nCaption=\xB9\xDC\xC0\xED\xCF\xB5\xCD\xB3\r\n"));
}

// A value with a character code page 936 lacks (outside the basic plane too)
// takes a code page 936 file, new or old, to UTF-8 with a byte-order mark: every
// key reads back as it was written, none as "?". A file already in UTF-8 stays
// as it is.
TEST_F(PrivateProfileTest, AValueBeyondCodePage936TurnsTheFileToUtf8)
{
    const QString values[] = {QStringLiteral("D:/데이터/vesk.db"), QStringLiteral("Größe ø"),
                              QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (const QString &value : values) {
        SCOPED_TRACE(qPrintable(value));
        // Each value is written once with no file present and once into a code page 936 file
        // holding a key and a comment, so both the new-file path and the conversion path are
        // taken.
        for (const bool existing : {false, true}) {
            QFile::remove(path());
            if (existing)
                writeBytes(platform::toCodePage936(QStringLiteral("[BaseSet]\r\nCaption=管理系统\r\n; 注释\r\n")));
            ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("Path"), value));
            EXPECT_TRUE(bytes().startsWith("\xEF\xBB\xBF[BaseSet]\r\n")) << bytes().toHex().constData();
            EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Path")), value);
            if (existing) {
                EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Caption")), QStringLiteral("管理系统"));
            }
            // After the switch to UTF-8, a later value that code page 936 could hold must not turn
            // the file back: Path must still read back intact.
            ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("Port"),
                                                     QStringLiteral("端口")));
            EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Port")), QStringLiteral("端口"));
            EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("Path")), value);
        }
    }
}

TEST_F(PrivateProfileTest, UnixLineBreaksStayUnix)
{
    // The file has no CR, so the appended line must end in LF alone.
    writeBytes("[BaseSet]\nA=1\n");
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"),
                                             QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_EQ(bytes(), QByteArray("[BaseSet]\nA=1\nB=2\n"));
}

// The forms editors and Windows itself save a profile in: each reads as the
// plain file does, and a key written keeps the file's encoding, mark and line ends.
TEST_F(PrivateProfileTest, ByteOrderMarksUtf16AndCarriageReturnsReadAndStay)
{
    const QString text = QStringLiteral("[BaseSet]%1NetSign=1%1Caption=管理系统%1");
    // Writes each UTF-16 code unit as two bytes, low byte first when little is true. Every
    // character here is in the basic plane, so one unit per QChar is enough.
    const auto utf16 = [](const QString &t, bool little) {
        QByteArray out;
        for (const QChar c : t) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            out += little ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return out;
    };
    const struct {
        const char *form;
        std::function<QByteArray(const QString &)> bytes;
    } forms[] = {
        {"utf-8 with mark", [](const QString &t) { return "\xEF\xBB\xBF" + t.toUtf8(); }},
        {"utf-16le with mark", [&](const QString &t) { return "\xFF\xFE" + utf16(t, true); }},
        {"utf-16be with mark", [&](const QString &t) { return "\xFE\xFF" + utf16(t, false); }},
        {"utf-16le without mark", [&](const QString &t) { return utf16(t, true); }},
        {"code page 936", [](const QString &t) { return platform::toCodePage936(t); }},
    };
    for (const auto &form : forms) {
        for (const char *eol : {"\r\n", "\n", "\r"}) {
            // Names the line end: LF when the first character is '\n', CRLF when there is a second
            // character, and CR otherwise.
            SCOPED_TRACE(std::string(form.form) + (eol[0] == '\n' ? " LF" : eol[1] ? " CRLF" : " CR"));
            writeBytes(form.bytes(text.arg(QLatin1String(eol))));
            EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("NetSign")), QStringLiteral("1"));
            EXPECT_EQ(read(QStringLiteral("baseset"), QStringLiteral("Caption")), QStringLiteral("管理系统"));
            ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("Server"),
                                                     QStringLiteral("服务器")));
            ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("NetSign"),
                                                     QStringLiteral("0")));
            // Server is new and appended, while NetSign is existing and rewritten. The whole file
            // must then equal the same form built from the expected text, with the same mark,
            // encoding and line end.
            EXPECT_EQ(bytes(),
                      form.bytes(QStringLiteral("[BaseSet]%1NetSign=0%1Caption=管理系统%1Server=服务器%1")
                                     .arg(QLatin1String(eol))));
        }
    }
    // A damaged file that begins with a zero byte is no UTF-16 without a mark: a
    // key written to it reads back.
    writeBytes(QByteArray(1, '\0'));
    ASSERT_TRUE(platform::writeProfileString(path(), QStringLiteral("BaseSet"), QStringLiteral("NetSign"),
                                             QStringLiteral("服务器1")));
    EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("NetSign")), QStringLiteral("服务器1"));
}

TEST_F(PrivateProfileTest, RefusesWhatWouldBreakTheLayout)
{
    writeBytes("[BaseSet]\r\nServer=a\r\n");
    // Refused cases: a line break in the value or key, ']' in a section, '=' in a key, an empty
    // key or section, and a key starting with '['.
    const struct {
        const char *section;
        const char *key;
        const char *value;
    } refused[] = {
        {"BaseSet", "Server", "b\r\nAdmin=1"},
        {"BaseSet", "Ser\nver", "b"},
        {"Base]Set", "Server", "b"},
        {"BaseSet", "A=B", "b"},
        {"BaseSet", "", "b"},
        {"", "Server", "b"},
        {"BaseSet", "[x", "b"},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(platform::writeProfileString(path(), QString::fromLatin1(c.section),
                                                  QString::fromLatin1(c.key),
                                                  QString::fromLatin1(c.value)))
            << c.key;
    // No refused write may touch the file: it stays byte for byte as it was.
    EXPECT_EQ(bytes(), QByteArray("[BaseSet]\r\nServer=a\r\n"));
}

TEST_F(PrivateProfileTest, ConcurrentWritersLoseNoKey)
{
    // 8 threads write 80 distinct keys into one section of one file. Every key must read back
    // afterwards, so no write may overwrite the result of another.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i)
                platform::writeProfileString(path(), QStringLiteral("BaseSet"),
                                             QStringLiteral("K%1_%2").arg(t).arg(i),
                                             QString::number(i));
        });
    }
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(read(QStringLiteral("BaseSet"), QStringLiteral("K%1_%2").arg(t).arg(i)),
                      QString::number(i));
}

} // namespace
