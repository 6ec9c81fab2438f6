#pragma once

#include <QStringView>

// Character code of a named entity (the HTML 4 set plus "apos"), or 0 when the
// name is unknown. Names are matched with their case first ("Oslash" is U+00D8,
// "oslash" U+00F8); a name known only in another case ("AMP") falls back to the
// lower-case form.
char32_t XmlEntityCode(QStringView name);
