// Parsing, navigation, reading and editing of arbitrary text: nothing may crash
// or read outside the text, and the index must stay consistent with the text.
#include "core/xml_doc.h"
#include "tests/fuzz/fuzz_support.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Every entry lies inside the text and inside its parent; sibling chains end.
void checkIndex(const CXmlDoc &doc)
{
    const int size = int(doc.GetDocText().size());
    const int count = doc.ElementCount();
    FUZZ_REQUIRE(doc.GetEntry(0).length == size);
    for (int p = 1; p <= count; ++p) {
        const ElementEntry &e = doc.GetEntry(p);
        FUZZ_REQUIRE(e.start >= 0 && e.length >= e.startTagLength && e.startTagLength >= 2);
        FUZZ_REQUIRE(e.endTagLength >= 0 && e.startTagLength + e.endTagLength <= e.length);
        FUZZ_REQUIRE(e.start + e.length <= size);
        FUZZ_REQUIRE(e.parent >= 0 && e.parent <= count);
        FUZZ_REQUIRE(doc.GetDocText()[e.start] == u'<');
        FUZZ_REQUIRE(doc.GetDocText()[e.start + e.startTagLength - 1] == u'>');
        if (e.endTagLength > 0)
            FUZZ_REQUIRE(doc.GetDocText()[e.start + e.length - e.endTagLength] == u'<');
    }
    for (int p = 0; p <= count; ++p) {
        const ElementEntry &parent = doc.GetEntry(p);
        int steps = 0;
        int last = 0;
        for (int c = parent.firstChild; c != 0; c = doc.GetEntry(c).nextSibling) {
            FUZZ_REQUIRE(++steps <= count);
            FUZZ_REQUIRE(doc.GetEntry(c).parent == p);
            if (p != 0) {
                FUZZ_REQUIRE(doc.GetEntry(c).start >= parent.start + parent.startTagLength);
                FUZZ_REQUIRE(doc.GetEntry(c).start + doc.GetEntry(c).length <= parent.start + parent.length);
            }
            last = c;
        }
        if (parent.firstChild != 0)
            FUZZ_REQUIRE(doc.GetEntry(parent.firstChild).prevSibling == last);
    }
}

using Shape = std::vector<std::tuple<int, int, int, int, int>>;

Shape shapeOf(const CXmlDoc &doc)
{
    Shape shape;
    for (int p = 1; p <= doc.ElementCount(); ++p) {
        const ElementEntry &e = doc.GetEntry(p);
        shape.emplace_back(e.start, e.length, e.startTagLength, e.endTagLength, e.level);
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

// Visits every element through the navigation calls and reads it.
void readEverything(CXmlDoc &doc)
{
    const QString names[] = {QString(), QStringLiteral("a"), QStringLiteral("ROW")};
    // One counter is shared by all three loops, so the whole walk stops after about 1000 visits
    // even if a navigation call never reports the end.
    int guard = 0;
    while (doc.FindElement() && guard++ < 1000) {
        const int at = doc.CurrentPos();
        (void)doc.GetTextAt(at);
        (void)doc.GetTagNameAt(at);
        for (const QString &name : names)
            (void)doc.GetAttributeAt(at, name);
        while (doc.FindChildElement() && guard++ < 1000) {
            (void)doc.GetChildText();
            (void)doc.GetChildAttribute(names[1]);
        }
        // An EnterElement that succeeded must be undone by a LeaveElement that also succeeds,
        // whatever the children loop did in between.
        if (doc.FindChildElement(names[2]) && doc.EnterElement()) {
            while (doc.FindChildElement() && guard++ < 1000)
                (void)doc.GetChildText();
            FUZZ_REQUIRE(doc.LeaveElement());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An input needs at least one byte after the control byte. The cap at 64 KiB keeps each run's
    // parsing and editing small.
    if (size < 2 || size > 1 << 16)
        return 0;
    // First byte: how the rest becomes text, and the edits made afterwards.
    const uint8_t control = data[0];
    ++data;
    --size;
    QString text;
    // When bit 0 of the control byte is set, the rest of the input is copied as raw UTF-16 units
    // and an odd last byte is dropped. For example, 7 remaining bytes give 3 units, and 6 bytes
    // are copied.
    if (control & 1) {
        text.resize(qsizetype(size / 2));
        std::memcpy(text.data(), data, size / 2 * 2);
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    }

    CXmlDoc doc;
    // The parse result decides below whether the edited text is compared with a fresh parse of it.
    const bool wellFormed = doc.SetDocText(text);
    checkIndex(doc);
    (void)doc.GetResultText();
    readEverything(doc);
    // Escaping and then unescaping must give back any text exactly, whether or not it is well
    // formed.
    FUZZ_REQUIRE(CXmlDoc::UnescapeText(CXmlDoc::EscapeText(text, true)) == text);
    (void)CXmlDoc::UnescapeText(text);

    // Edits chosen by the control byte and the last bytes of the input.
    CXmlDoc edited(text);
    bool attributes = false;
    for (int k = 0; k < 8; ++k) {
        // The first operation comes from the control byte without its text-mode bit. Later ones
        // read bytes counting back from the end. The modulo keeps the index in range for short
        // inputs: with size 3 and k = 4, 4 % 3 = 1, so data[1] is read.
        const uint8_t op = k == 0 ? uint8_t(control >> 1) : data[size - 1 - size_t(k) % size];
        switch (op % 7) {
        case 0: edited.AddChildElement(QStringLiteral("e"), QStringLiteral("t&<")); break;
        case 1: edited.AddSiblingElement(QStringLiteral("s")); break;
        case 2: edited.FindChildElement(); break;
        case 3: edited.EnterElement(); break;
        case 4: edited.LeaveElement(); break;
        case 5: attributes |= edited.SetChildAttribute(QStringLiteral("k"), QStringLiteral("v\"'>")); break;
        // Bit 0x40 of the same byte decides whether the plain add also passes AddAsChild.
        default: edited.AddElement(QStringLiteral("n"), QString(), CXmlDoc::AddNoBreaks | (op & 0x40 ? CXmlDoc::AddAsChild : 0)); break;
        }
        // The index is checked after every single edit, so a broken index is caught at the edit
        // that caused it.
        checkIndex(edited);
    }
    readEverything(edited);
    if (wellFormed && !attributes) {
        // Without attribute edits, a fresh parse of the edited text finds the same elements.
        const CXmlDoc reparsed(edited.GetDocText());
        FUZZ_REQUIRE(shapeOf(reparsed) == shapeOf(edited));
    }
    return 0;
}
