// Enciphered export files (".zb") come from other installations: whatever the
// document inside, deciphering gives it back or refuses the file, and its
// import writes the rows the rules allow in one transaction or changes nothing
// and says why. The input is the document's bytes as a file holds them before
// enciphering (the closing zero bytes are added here).
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "runtime/enciphered_transfer.h"
#include "tests/fuzz/fuzz_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

// The database the rows go to: the table "goods", emptied before each import.
class ImportDatabase {
public:
    ~ImportDatabase() { ::unlink(QFile::encodeName(path()).constData()); }

    CADOConnection *ready()
    {
        if (!connection_.IsOpen() || !connection_.Execute(QStringLiteral("delete from goods"))) {
            connection_.Close();
            const QString path = this->path();
            QFile::remove(path);
            {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    return nullptr;
            }
            if (!connection_.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path)
                || !connection_.Execute(QStringLiteral("pragma synchronous=off"))
                || !connection_.Execute(QStringLiteral("create table goods(ID integer primary key autoincrement, "
                                                       "BID varchar(40), Name varchar(40), Price numeric(12,2), "
                                                       "Made datetime, Photo varchar(200), LastTime datetime)")))
                return nullptr;
        }
        return &connection_;
    }

    qint64 rows()
    {
        CADORecordset rs(connection_);
        if (!rs.OpenQuery(QStringLiteral("select count(*) from goods")) || rs.IsEof())
            return -1;
        return rs.GetFieldTextAt(0, 6, 1).toLongLong();
    }

private:
    static QString path() { return QDir::tempPath() + QStringLiteral("/vesk_fuzz_zb_%1.db").arg(::getpid()); }

    CADOConnection connection_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication<QCoreApplication>();
    static ImportDatabase database;
    if (size == 0 || size > (1 << 16))
        return 0;
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    file.append(2, '\0');
    ExportKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(0x31 + i);
    EncipherExportBytes(file, key);
    QString document, error;
    const bool readable = DecipherExportFile(file, key, &document, &error);
    FUZZ_REQUIRE(readable || !error.isEmpty());
    CADOConnection *connection = database.ready();
    if (!connection)
        return 0;
    ImportRules rules;
    rules.MayAdd = (data[0] & 1) != 0;
    rules.AttachmentFolder = QDir::tempPath() + QStringLiteral("/vesk_fuzz_zb_files");
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    ImportCounts counts;
    if (!ImportExportFile(*connection, in, key, rules, &counts, &error)) {
        FUZZ_REQUIRE(!error.isEmpty());
        // Refused whole: nothing of it stays.
        FUZZ_REQUIRE(database.rows() == 0);
        return 0;
    }
    // What imports is a file that reads.
    FUZZ_REQUIRE(readable);
    FUZZ_REQUIRE(counts.Imported <= counts.Expected);
    FUZZ_REQUIRE(database.rows() <= counts.Imported);
    return 0;
}
