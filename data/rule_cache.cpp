#include "data/rule_cache.h"

#include "data/ado_connection.h"
#include "platform/db/driver.h"

namespace {

// The mark: one row, drawn anew by every statement that changes a rule table
// (and when the mark or a trigger is made again), so a mark read once never
// stands for other rows, in this database or a copy of it; no row while a rule
// table lacks its trigger or the trigger does not fire in every session.
// Rows changed where the trigger did not fire (switched off for a while, or a
// table made again with its trigger after its rows, as a restore of one table
// does) or changed by a table's alteration leave the mark as it was: the
// version of each trigger's and table's catalogue row is read with it, and
// moves whenever those are made, switched or altered.
const QString kMarkQuery = QStringLiteral(
    "select r.mark::text || ' ' || s.versions from vesk_private.rule_changes r, "
    "(select count(*) as n, string_agg(t.oid::text || '.' || t.xmin::text || '.' || c.xmin::text, ',' "
    "order by t.oid) as versions from pg_catalog.pg_trigger t join pg_catalog.pg_class c on c.oid = t.tgrelid "
    "where t.tgname = 'vesk_rule_changes' and t.tgenabled = 'A' "
    "and t.tgrelid in (to_regclass('thetrigger'), to_regclass('sqlcal'), to_regclass('workflow'), "
    "to_regclass('msg'))) s where s.n = 4");

// Made by the database's owner alone (as the writers' lock is); the function
// runs with its rights, whoever writes a rule table.
const QString kEnsureMark = QStringLiteral(
    "do $$declare t text; made boolean := false; begin "
    "if current_user <> (select pg_get_userbyid(datdba) from pg_database where datname = current_database()) "
    "or to_regnamespace('vesk_private') is null then return; end if; "
    "if to_regclass('vesk_private.rule_changes') is null then "
    "create table vesk_private.rule_changes(mark uuid not null); "
    "insert into vesk_private.rule_changes values (gen_random_uuid()); end if; "
    "if to_regprocedure('vesk_private.rule_changes()') is null then "
    "create function vesk_private.rule_changes() returns trigger language plpgsql security definer "
    "set search_path = pg_catalog as 'begin update vesk_private.rule_changes set mark = gen_random_uuid(); "
    "return null; end'; "
    "revoke all on function vesk_private.rule_changes() from public; end if; "
    "foreach t in array array['thetrigger', 'sqlcal', 'workflow', 'msg'] loop "
    "if to_regclass(t) is not null and not exists(select from pg_catalog.pg_trigger where tgrelid = to_regclass(t) "
    "and tgname = 'vesk_rule_changes' and tgenabled = 'A') then "
    "if exists(select from pg_catalog.pg_trigger where tgrelid = to_regclass(t) and tgname = 'vesk_rule_changes') then "
    "execute format('drop trigger vesk_rule_changes on %s', to_regclass(t)); end if; "
    "execute format('create trigger vesk_rule_changes after insert or update or delete or truncate on %s "
    "for each statement execute function vesk_private.rule_changes()', to_regclass(t)); "
    "execute format('alter table %s enable always trigger vesk_rule_changes', to_regclass(t)); "
    "made := true; end if; end loop; "
    "if made then update vesk_private.rule_changes set mark = gen_random_uuid(); end if; "
    "exception when insufficient_privilege or duplicate_table or duplicate_function or duplicate_object "
    "or unique_violation or lock_not_available then null; end$$");

} // namespace

platform::db::RowSet CopyOfRows(const platform::db::RowSet &rows)
{
    platform::db::RowSet copy;
    copy.columns = rows.columns;
    for (int64_t r = 0; r < rows.rowCount(); ++r)
        copy.appendRow(rows.rowValues(r).data());
    return copy;
}

platform::db::Connection::SessionSetup RuleMarkSetup()
{
    return [](platform::db::Driver &driver, platform::db::Error *) {
        platform::db::Error ignored;
        driver.execute(kEnsureMark, {}, nullptr, nullptr, nullptr, &ignored);
        return true;
    };
}

QString RuleCache::MarkQuery(CADOConnection &connection)
{
    const std::shared_ptr<platform::db::Connection> &db = connection.GetConnection();
    if (!db || db->engine() != platform::db::Engine::Postgres || db->transactionLevel() > 0)
        return QString();
    const std::lock_guard<std::mutex> lock(mutex_);
    return unreadable_ ? QString() : kMarkQuery;
}

std::optional<platform::db::RowSet> RuleCache::Kept(const QString &sql, const QString &mark) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (mark.isEmpty() || mark != mark_)
        return std::nullopt;
    const auto found = rows_.find(sql);
    if (found == rows_.end())
        return std::nullopt;
    return CopyOfRows(found->second);
}

QString RuleCache::KeptMark() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return mark_;
}

void RuleCache::MarkRead(bool read, const QString &mark)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    unreadable_ = unreadable_ || !read;
    if (mark != mark_) {
        rows_.clear();
        mark_ = mark;
    }
}

void RuleCache::Keep(const QString &sql, const QString &mark, const platform::db::RowSet &rows)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (mark.isEmpty() || mark != mark_)
        return;
    rows_.insert_or_assign(sql, CopyOfRows(rows));
}

void RuleCache::Forget(const QString &sql)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    rows_.erase(sql);
}
