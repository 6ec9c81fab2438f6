#include "core/xml_stream_writer.h"

#include "core/xml_escape.h"
#include "platform/huge_pages.h"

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
    open_.push_back({name.toString(), false});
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
