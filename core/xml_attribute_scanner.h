#pragma once

#include "core/xml_chars.h"
#include "core/xml_element_index.h"

#include <QString>

// Walks the attributes of one start tag in the document text. A value runs
// between matching quotes, or unquoted to white space or '>'; an attribute may
// have no value at all.
class XmlAttributeScanner {
public:
    struct Attribute {
        const char16_t *text = nullptr;
        int nameStart = 0;
        int nameEnd = 0;
        int valueStart = 0; // first character of the value, inside its quotes
        int valueEnd = 0;
        bool hasValue = false;
        bool quoted = false;
        int end = 0; // after the value and its closing quote, or after the name

        QStringView Name() const { return QStringView(text + nameStart, nameEnd - nameStart); }
        QStringView Value() const { return QStringView(text + valueStart, valueEnd - valueStart); }
    };

    XmlAttributeScanner(const QString &text, const ElementEntry &element)
        : s_(reinterpret_cast<const char16_t *>(text.utf16())),
          at_(xmlchars::nameEnd(s_, element.start + 1, element.start + element.startTagLength)),
          tagEnd_(element.start + element.startTagLength - 1),
          nameEnd_(at_)
    {
    }

    // Where the tag name ends.
    int TagNameEnd() const { return nameEnd_; }

    bool Next(Attribute &a)
    {
        using namespace xmlchars;
        for (;;) {
            while (at_ < tagEnd_ && isSpace(s_[at_]))
                ++at_;
            if (at_ >= tagEnd_ || (s_[at_] == u'/' && at_ + 1 == tagEnd_))
                return false;
            const int name = at_;
            at_ = nameEnd(s_, at_, tagEnd_);
            if (at_ == name) {
                ++at_; // a stray character
                continue;
            }
            a = Attribute{};
            a.text = s_;
            a.nameStart = name;
            a.nameEnd = at_;
            a.end = at_;
            int i = at_;
            while (i < tagEnd_ && isSpace(s_[i]))
                ++i;
            if (i < tagEnd_ && s_[i] == u'=') {
                ++i;
                while (i < tagEnd_ && isSpace(s_[i]))
                    ++i;
                a.hasValue = true;
                if (i < tagEnd_ && (s_[i] == u'"' || s_[i] == u'\'')) {
                    a.quoted = true;
                    a.valueStart = i + 1;
                    const int close = find(s_, i + 1, tagEnd_, s_[i]);
                    a.valueEnd = close < 0 ? tagEnd_ : close;
                    i = close < 0 ? tagEnd_ : close + 1;
                } else {
                    a.valueStart = i;
                    while (i < tagEnd_ && !isSpace(s_[i]))
                        ++i;
                    a.valueEnd = i;
                }
                a.end = i;
                at_ = i;
            }
            return true;
        }
    }

private:
    const char16_t *s_;
    int at_;
    int tagEnd_;
    int nameEnd_;
};
