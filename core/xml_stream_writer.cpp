#include "core/xml_stream_writer.h"

#include "core/xml_escape.h"
#include "platform/huge_pages.h"
#include "platform/plain_utf8.h"

#include <algorithm>

XmlStreamWriter::XmlStreamWriter(const QString &root)
{
    text_ += u'<';
    text_ += root;
    open_.push_back({root, false});
}

void XmlStreamWriter::OpenContent()
{
    Open &parent = open_.back();
    if (!parent.hasContent) {
        text_ += u'>';
        text_ += kXmlLineBreak;
        parent.hasContent = true;
    }
}

void XmlStreamWriter::BeginElement(QStringView name)
{
    OpenContent();
    text_ += u'<';
    text_ += name;
    open_.push_back({closed_ == name ? std::move(closed_) : name.toString(), false});
}

void XmlStreamWriter::EndElement()
{
    if (open_.empty())
        return;
    const Open &element = open_.back();
    if (element.hasContent) {
        text_ += u"</";
        text_ += element.name;
        text_ += u'>';
    } else {
        text_ += u"/>";
    }
    text_ += kXmlLineBreak;
    closed_ = std::move(open_.back().name);
    open_.pop_back();
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text)
{
    AddElement(name, text, QStringView(), QStringView());
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    OpenContent();
    XmlAppendElement(text_, name, text, attribute, value);
    text_ += kXmlLineBreak;
}

void XmlStreamWriter::AddElementUtf8(QStringView name, QByteArrayView text)
{
    // Bytes Qt reads in a way of its own, and texts that need escaping, take the
    // common path; the rest is decoded once, into the document itself.
    const qsizetype units = platform::plainUtf8Units(text.data(), text.size());
    if (units <= 0 || std::any_of(text.begin(), text.end(), [](char c) { return c == '<' || c == '&' || c == '>'; })) {
        AddElement(name, QString::fromUtf8(text));
        return;
    }
    OpenContent();
    const qsizetype at = text_.size();
    text_.resize(at + 2 * name.size() + 5 + units + kXmlLineBreak.size());
    char16_t *dst = reinterpret_cast<char16_t *>(text_.data()) + at;
    const auto copy = [&dst](QStringView part) { dst = std::copy(part.utf16(), part.utf16() + part.size(), dst); };
    *dst++ = u'<';
    copy(name);
    *dst++ = u'>';
    dst = platform::decodePlainUtf8(dst, text.data(), text.size());
    *dst++ = u'<';
    *dst++ = u'/';
    copy(name);
    *dst++ = u'>';
    copy(kXmlLineBreak);
}

void XmlStreamWriter::Reserve(qsizetype characters)
{
    text_.reserve(characters);
    // A large document is written once from front to back, on fresh memory.
    if (characters >= qsizetype(platform::kHugePageBytes))
        platform::AdviseHugePages(text_.data(), size_t(text_.capacity()) * sizeof(QChar));
}

QString XmlStreamWriter::Finish()
{
    while (!open_.empty())
        EndElement();
    return std::move(text_);
}
