#pragma once

// LibreOffice, headless, as the outside reader of the files the program writes:
// a file converted to another format ("pdf", "csv", "xls") in a folder of its own.
// Tests that need it skip without it, and fail when VESK_REQUIRE_SOFFICE=1.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

inline bool LibreOfficeRequired()
{
    return qEnvironmentVariable("VESK_REQUIRE_SOFFICE") == QLatin1String("1");
}

// Inside a test: skips, or fails when LibreOffice is required, saying why.
#define SKIP_OR_FAIL_WITHOUT_OFFICE(problem)                                                     \
    do {                                                                                         \
        if (::vesk::test::LibreOfficeRequired())                                                 \
            FAIL() << "LibreOffice is required (VESK_REQUIRE_SOFFICE=1): " << qPrintable(problem); \
        GTEST_SKIP() << qPrintable(problem);                                                     \
    } while (0)

// The converted file in `outDir`; empty with `problem` when soffice is missing or
// failed. `filter` is the --convert-to argument ("csv:Text - txt - csv (StarCalc):44,34,76").
inline QString ConvertWithLibreOffice(const QString &file, const QString &filter, const QString &outDir,
                                      QString *problem)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *problem = QStringLiteral("soffice is not installed");
        return QString();
    }
    QProcess convert;
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + QDir(outDir).filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                            filter, QStringLiteral("--outdir"), outDir, file});
    if (!convert.waitForFinished(300000) || convert.exitCode() != 0) {
        *problem = QStringLiteral("soffice failed: ") + QString::fromUtf8(convert.readAllStandardError());
        return QString();
    }
    const QString extension = filter.section(u':', 0, 0);
    const QString converted = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    if (!QFileInfo::exists(converted)) {
        *problem = QStringLiteral("soffice wrote no ") + converted + QStringLiteral(": ")
                   + QString::fromUtf8(convert.readAllStandardOutput() + convert.readAllStandardError());
        return QString();
    }
    return converted;
}

// The rows of a CSV file LibreOffice wrote (UTF-8, comma, double quotes).
inline QList<QStringList> ReadCsv(const QString &path)
{
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QString text = QString::fromUtf8(file.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

} // namespace vesk::test
