#pragma once

#include <QString>
#include <QStringView>

// A value put between single quotes in SQL text: its single quotes doubled, so
// that it stays one value whatever it holds.
QString SqlEscaped(QStringView value);

// The value as a quoted literal: 'value' with its quotes doubled.
QString SqlQuoted(QStringView value);
