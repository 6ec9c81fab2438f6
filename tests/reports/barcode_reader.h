#pragma once

#include "support/event_wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vesk::test {

// What a barcode reader (zbarimg) decodes from the picture file, one symbol's
// data a line; empty when it finds none or cannot run.
inline QStringList DecodeBarcodes(const QString &picture)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), picture});
    if (!zbar.waitForFinished(vesk::test::kPatienceMs))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The text pdftotext reads from the PDF file (layout kept), or empty.
inline QString PdfText(const QString &pdf)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(vesk::test::kPatienceMs))
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// The "Page size:" of pdfinfo in points ("595 x 822 pts" for 210 x 290 mm), or empty.
inline QString PdfPageSize(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(vesk::test::kPatienceMs))
        return {};
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    }
    return {};
}

// Page `page` of the PDF file as a PNG picture at `dpi` (pdftoppm), written as
// `<base>-<process id>.png` (tests of both engines run at once); the picture's path, or
// empty when it could not be made.
inline QString PdfPageToPng(const QString &pdf, int page, int dpi, const QString &name)
{
    const QString base = name + QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
    QProcess render;
    const QString number = QString::number(page);
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                              QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                              QStringLiteral("-singlefile"), pdf, base});
    if (!render.waitForFinished(vesk::test::kPatienceMs) || render.exitCode() != 0)
        return {};
    return base + QStringLiteral(".png");
}

} // namespace vesk::test
