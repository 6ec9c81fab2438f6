#pragma once

#include <QString>

#include <memory>

// Takes the next statement off the front of a script and returns it. Statements
// end at a word "go" (any letter case). A "--" outside quotes, wherever it
// stands, drops the rest of its line; it ends the statement when the statement
// gathered ends with ";", or when the next word begins a statement of its own
// (any statement word of SQLite or PostgreSQL: "insert", "set", "attach",
// "savepoint", "values", "show", ...) and the statement gathered asks for
// nothing more (it ends neither in an operator nor in a keyword that asks for
// more, and is not an insert waiting for its rows, an update for its SET, an
// upsert for its DO, a trigger for its body). Inside a body (a trigger's or an
// atomic function's BEGIN … END, a CASE … END) a comment never ends the
// statement: "update t set x=1 -- note" + "where id=2" stays one statement.
// Outside quotes, line breaks and runs of white space between words become one
// blank; inside '…', "…", […], $tag$ … $tag$ and /* … */ the text stays exactly
// as written, "go" and "--" included. An empty result means the script is used up.
QString StripSqlPrefix(QString &script);

// The statements of a script one after another from its front, as
// StripSqlPrefix takes them, without copying the rest of the script for each:
// the whole split costs the script's length.
class SqlStatementSplitter {
public:
    explicit SqlStatementSplitter(const QString &script);
    ~SqlStatementSplitter();
    SqlStatementSplitter(const SqlStatementSplitter &) = delete;
    SqlStatementSplitter &operator=(const SqlStatementSplitter &) = delete;

    // The next statement; empty once the script is used up.
    QString Next();
    bool AtEnd() const { return pos_ >= script_.size(); }
    // Where the rest of the script begins.
    qsizetype Position() const { return pos_; }

    class DollarTags;

private:
    const QString script_;
    qsizetype pos_ = 0;
    std::unique_ptr<DollarTags> tags_; // made when the script shows a "$tag$"
};
