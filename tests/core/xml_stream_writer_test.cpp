/*
 * Checks XmlStreamWriter against CXmlDoc. The same elements, attributes and texts built through
 * both must give the same document text, and text passed as UTF-8 bytes must give what the QString
 * route gives. The writer is given a root name, then BeginElement and EndElement around nested
 * children, AddElement for leaves, and Finish to produce the text.
 */
#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The writer's text must be the text CXmlDoc gives the same elements: readers
// of both kinds of document see no difference.
TEST(XmlStreamWriter, WritesWhatTheDocumentClassWrites)
{
    // An empty value, one with every character that needs escaping, and one with CJK text and a
    // CRLF cover the escaping paths.
    const QString texts[] = {QString(), QStringLiteral("plain"), QStringLiteral("a<b & c>d \"q\" 'x'"),
                             QStringLiteral("名字\r\n第二行")};
    for (const QString &value : texts) {
        SCOPED_TRACE(value.toStdString());
        CXmlDoc doc;
        // Each EnterElement goes into the child just added and each LeaveElement comes back out,
        // matching the writer's BeginElement and EndElement pairs below.
        doc.AddSiblingElement(QStringLiteral("DATA"));
        doc.AddChildElement(QStringLiteral("FIELD"));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("COL"), QStringLiteral("ID"));
        // The attribute set from an integer must come out the same as the writer's string "3".
        doc.SetChildAttributeInt(QStringLiteral("TYPE"), 3);
        doc.AddChildElement(QStringLiteral("COL"), value);
        doc.SetChildAttribute(QStringLiteral("TYPE"), value);
        doc.LeaveElement();
        for (int r = 0; r < 2; ++r) {
            doc.AddChildElement(QStringLiteral("ROW"));
            doc.EnterElement();
            doc.AddChildElement(QStringLiteral("ID"), QString::number(r));
            doc.AddChildElement(QStringLiteral("V"), value);
            doc.LeaveElement();
        }
        // This ROW is never entered, so ITEM is added beside it and the row stays empty, as the
        // writer's BeginElement and EndElement with nothing between them produce.
        doc.AddChildElement(QStringLiteral("ROW"));
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("k"));

        XmlStreamWriter writer(QStringLiteral("DATA"));
        writer.BeginElement(u"FIELD");
        writer.AddElement(u"COL", u"ID", u"TYPE", u"3");
        writer.AddElement(u"COL", value, u"TYPE", value);
        writer.EndElement();
        for (int r = 0; r < 2; ++r) {
            writer.BeginElement(u"ROW");
            writer.AddElement(u"ID", QString::number(r));
            writer.AddElement(u"V", value);
            writer.EndElement();
        }
        writer.BeginElement(u"ROW");
        writer.EndElement();
        writer.AddElement(u"ITEM", value, u"KEY", u"k");
        EXPECT_EQ(writer.Finish(), doc.GetDocText());
    }

    CXmlDoc rootOnly;
    rootOnly.AddSiblingElement(QStringLiteral("DATA"));
    // A writer with only its root must give the text of a document holding just that element. An
    // element begun but never ended must be closed by Finish as an empty one.
    EXPECT_EQ(XmlStreamWriter(QStringLiteral("DATA")).Finish(), rootOnly.GetDocText());
    XmlStreamWriter emptyField(QStringLiteral("DATA"));
    emptyField.BeginElement(u"FIELD");
    rootOnly.AddChildElement(QStringLiteral("FIELD"));
    EXPECT_EQ(emptyField.Finish(), rootOnly.GetDocText());
}

// Texts given as UTF-8 bytes read as QString::fromUtf8 reads them, whatever the
// bytes: every pair of bytes between two letters, every lead byte of a longer
// sequence with continuations good and bad, marks and non-characters, and runs
// long enough to be read eight bytes at a time, with a character to escape or
// one beyond ASCII at every place.
TEST(XmlStreamWriter, TextsAsUtf8ReadAsQtReadsThem)
{
    // Both routes write the same one-element document, so any difference comes only from how the
    // bytes become text.
    const auto viaQString = [](const QByteArray &bytes) {
        XmlStreamWriter writer(QStringLiteral("D"));
        writer.AddElement(u"V", QString::fromUtf8(bytes));
        return writer.Finish();
    };
    const auto viaBytes = [](const QByteArray &bytes) {
        XmlStreamWriter writer(QStringLiteral("D"));
        writer.AddElementUtf8(u"V", bytes);
        return writer.Finish();
    };
    // The explicit length keeps the NUL and the bytes after it in the last case.
    std::vector<QByteArray> cases{QByteArray(), QByteArray("plain"), QByteArray("a longer text of plain ASCII, 8 at a time~"), QByteArray("a<b & c>d"),
                                  QByteArray("名字 12345 <急> & 备注"), QByteArray("\xEF\xBB\xBF" "bom"),
                                  QByteArray("\xEF\xBF\xBE \xEF\xB7\x90 \xF0\x9F\xBF\xBF \xF4\x8F\xBF\xBF"),
                                  QByteArray("emoji \xF0\x9F\x98\x80 \xF4\x90\x80\x80 \xED\xA0\x80"),
                                  QByteArray("cut \xE5\x90"), QByteArray("nul\0inside", 10)};
    // A multi-byte character and each escaped character are moved over every place in a 20-byte
    // run, so they cross the bounds of eight-byte reads.
    for (int at = 0; at < 18; ++at) {
        QByteArray run(20, 'x');
        run.replace(at, 3, "名");
        cases.push_back(run);
        for (const char special : {'<', '&', '>'}) {
            QByteArray marked(20, 'y');
            marked[at] = special;
            cases.push_back(marked);
        }
    }
    // All 65536 byte pairs are placed between two ASCII letters.
    for (int b0 = 0; b0 < 256; ++b0)
        for (int b1 = 0; b1 < 256; ++b1)
            cases.push_back(QByteArray("a") + char(b0) + char(b1) + 'z');
    // Each lead byte from 0xE0 up is followed by every second byte and a few good and bad
    // continuation bytes after it.
    for (int lead = 0xE0; lead <= 0xFF; ++lead)
        for (int b1 = 0; b1 < 256; ++b1)
            for (const char b2 : {'\x80', '\xBF', 'A', '\xC0'})
                for (const char b3 : {'\x80', '\xBF', 'B'})
                    cases.push_back(QByteArray(1, char(lead)) + char(b1) + b2 + b3);
    // Only the first five differing cases are reported, so a broad fault does not flood the
    // output, while the count still covers every case.
    int differing = 0;
    for (const QByteArray &bytes : cases) {
        if (viaBytes(bytes) != viaQString(bytes) && ++differing <= 5)
            ADD_FAILURE() << "bytes " << bytes.toHex().constData();
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
