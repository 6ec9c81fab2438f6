#pragma once

#include "core/text_regions.h"
#include "platform/db/value.h"

#include <QString>

// A value read from the database or typed by a user, on its way into a text
// that someone reads: it keeps its exact value (never through a double, never
// cut to the decimals shown, never padded) and takes its form from its reader.
// A statement or the engine reads the engine's exact form: a number as its
// plain value with every digit it has ("1234567890123456789", "0.1234567",
// "19.99" of a single-precision 19.99), a truth value as 1 or 0, a date as
// the stored timestamp, a text as held, a null as NULL (also where the value
// fills a quoted literal alone). A person or a designer's script reads the
// form the row shows or the user typed: a date without a time it does not
// have ("2013-03-05"), a time without its day ("10:30:00"), a number as typed
// when it is the very value held ("1500.50"), true as -1, a null number as 0.
// A value typed where no column is known is both forms as it stands.
class HeldValue {
public:
    enum class Kind {
        Typed,    // a text of no known kind: every reader takes it as it stands
        Text,     // a text column's value
        Number,   // any number column, integer, real, decimal or amount
        Truth,    // a truth value
        DateTime, // a date column that may hold a time
        Date,     // a date alone
        Time,     // a time of day alone
    };

    HeldValue() = default;
    // A typed text: both forms are the text.
    HeldValue(const QString &typed); // NOLINT: implicit, so that every text is a value
    HeldValue(const char *typed) : HeldValue(QString::fromUtf8(typed)) {} // NOLINT

    static HeldValue Null(Kind kind = Kind::Typed);
    // The value of a column of the ADO type as the engine gave it (exact
    // decimals are texts). A value the column's kind does not read (a loosely
    // kept SQLite text) is a typed text.
    static HeldValue OfStored(int adoType, const platform::db::Value &value);
    // The text a result document carries for a column of the ADO type ("TYPE"
    // of its "COL"): numbers with any number of decimals, true as -1, dates
    // with their time. An empty text of a column that is no text column is a
    // null; a text the kind does not read is a typed text.
    static HeldValue OfDocumentText(int adoType, const QString &text);
    // The kind of value a column of the ADO type holds.
    static Kind KindOfColumn(int adoType);

    // The same value, with the text its user typed for it kept as the form a
    // person reads, when it reads as this very number (a number of the plain
    // form "1500.50" typed into a column that holds it so). Other kinds keep
    // the form the row shows.
    HeldValue WithTyped(const QString &typed) const;

    Kind kind() const { return kind_; }
    bool IsNull() const { return null_; }
    // The engine's exact form ("" for a null: the filler writes NULL).
    QString EngineText() const { return exact_; }
    // The form a person or a script reads.
    QString PersonText() const;
    // The form a result document gives a client: the engine's form, true as
    // the -1 a row shows, a null as the empty text.
    QString DocumentText() const;
    // The form for a text of that kind: a statement takes the engine's form, a
    // script and a message the person's.
    QString TextFor(ParamTarget target) const { return target == ParamTarget::Sql ? EngineText() : PersonText(); }

    bool operator==(const HeldValue &other) const = default;

private:
    Kind kind_ = Kind::Typed;
    bool null_ = false;
    QString exact_;
    QString typed_;
};
