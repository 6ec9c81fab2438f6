// 10,000 verification-tip conditions ("?Amount>1000" with each record's amount put
// in) evaluated through EvalJavaScript (the thread's engine with its time limit and
// the script control's result texts) beside bare QJSEngine::evaluate on a warm
// engine; the same checks through EvalTipCondition, which also fills the
// placeholder from the record document; and 10,000 formulas that declare a
// variable, which EvalJavaScript takes back before the next one (the bare engine
// keeps them). The sides run in turns; goal: at most 3 times the bare engine.
// Besides, with no goal, 10,000 formulas that assign an undeclared name, whose
// engine's global object is looked over (and the name deleted) before each.
// Last, a formula that changes a built-in object, which gets an engine of its
// own, beside making a QJSEngine for it; goal: at most 1.5 times that.
#include "data/eval_java_script.h"
#include "runtime/check_tip_conditions.h"

#include "interleaved.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QStringList>

namespace {

constexpr int kConditions = 10000;

const QStringList &conditions()
{
    static const QStringList list = [] {
        QStringList l;
        l.reserve(kConditions);
        for (int i = 0; i < kConditions; ++i)
            l << QStringLiteral("%1.5>1000 && '%2'!=''").arg(i * 7 % 3000).arg(i);
        return l;
    }();
    return list;
}

void BM_EvalJavaScriptTips(benchmark::State &state)
{
    const QStringList &list = conditions();
    EvalJavaScript(QStringLiteral("0")); // the thread's engine made before timing
    for (auto _ : state)
        for (const QString &condition : list)
            benchmark::DoNotOptimize(EvalJavaScript(condition));
    state.SetItemsProcessed(state.iterations() * list.size());
}

void BM_QJSEngineTips(benchmark::State &state)
{
    const QStringList &list = conditions();
    QJSEngine engine;
    engine.evaluate(QStringLiteral("0"));
    for (auto _ : state)
        for (const QString &condition : list)
            benchmark::DoNotOptimize(engine.evaluate(condition).toString());
    state.SetItemsProcessed(state.iterations() * list.size());
}

const QStringList &formulas()
{
    static const QStringList list = [] {
        QStringList l;
        l.reserve(kConditions);
        for (int i = 0; i < kConditions; ++i)
            l << QStringLiteral("var total = %1.5 * 2; total > 1000").arg(i * 7 % 3000);
        return l;
    }();
    return list;
}

void BM_EvalJavaScriptFormulas(benchmark::State &state)
{
    const QStringList &list = formulas();
    EvalJavaScript(QStringLiteral("0"));
    for (auto _ : state)
        for (const QString &formula : list)
            benchmark::DoNotOptimize(EvalJavaScript(formula));
    state.SetItemsProcessed(state.iterations() * list.size());
}

void BM_QJSEngineFormulas(benchmark::State &state)
{
    const QStringList &list = formulas();
    QJSEngine engine;
    engine.evaluate(QStringLiteral("0"));
    for (auto _ : state)
        for (const QString &formula : list)
            benchmark::DoNotOptimize(engine.evaluate(formula).toString());
    state.SetItemsProcessed(state.iterations() * list.size());
}

const QStringList &assignments()
{
    static const QStringList list = [] {
        QStringList l;
        l.reserve(kConditions);
        for (int i = 0; i < kConditions; ++i)
            l << QStringLiteral("total = %1.5 * 2; total > 1000").arg(i * 7 % 3000);
        return l;
    }();
    return list;
}

vesk::bench::Body evaluateAll(const QStringList &(*programs)(), bool ours)
{
    return [programs, ours](benchmark::State &state) {
        const QStringList &list = programs();
        QJSEngine engine;
        engine.evaluate(QStringLiteral("0"));
        EvalJavaScript(QStringLiteral("total = 0")); // the thread's engines made before timing
        for (auto _ : state) {
            for (const QString &program : list) {
                if (ours)
                    benchmark::DoNotOptimize(EvalJavaScript(program));
                else
                    benchmark::DoNotOptimize(engine.evaluate(program).toString());
            }
        }
        state.SetItemsProcessed(state.iterations() * list.size());
    };
}

const QString kPatching = QStringLiteral("String.prototype.left = function (n) { return this.substr(0, n) }; 'abc'.left(2)");

void BM_EvalJavaScriptPatching(benchmark::State &state)
{
    EvalJavaScript(QStringLiteral("0"));
    for (auto _ : state)
        benchmark::DoNotOptimize(EvalJavaScript(kPatching));
}

void BM_NewQJSEnginePatching(benchmark::State &state)
{
    for (auto _ : state) {
        QJSEngine engine;
        benchmark::DoNotOptimize(engine.evaluate(kPatching).toString());
    }
}

void BM_EvalTipConditionTips(benchmark::State &state)
{
    QStringList documents;
    for (int i = 0; i < kConditions; ++i)
        documents << QStringLiteral("<R><Amount>%1.5</Amount><No>%2</No></R>").arg(i * 7 % 3000).arg(i);
    const QString statement = QStringLiteral("?Amount>1000 && '?No'!=''");
    EvalJavaScript(QStringLiteral("0"));
    for (auto _ : state)
        for (const QString &document : documents)
            // Fires on "0" with tip type 2, which shows nothing: every check goes on.
            benchmark::DoNotOptimize(EvalTipCondition(statement, 0, 2, QString(), TIP_ENGINE_SCRIPT, nullptr, document));
    state.SetItemsProcessed(state.iterations() * documents.size());
}


} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication app(argc, argv);
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    using vesk::bench::Goal;
    bench.Add({.label = "10,000 tip conditions: EvalJavaScript / QJSEngine::evaluate",
               .ours = {"BM_EvalJavaScriptTips", "EvalJavaScript", BM_EvalJavaScriptTips},
               .peer = {"BM_QJSEngineTips", "bare QJSEngine::evaluate", BM_QJSEngineTips},
               .goal = Goal{.limit = 3},
               .configure = ms});
    bench.Add({.label = "10,000 tip conditions: EvalTipCondition (placeholder filled from the record) / QJSEngine::evaluate",
               .ours = {"BM_EvalTipConditionTips", "EvalTipCondition", BM_EvalTipConditionTips},
               .peer = {"BM_QJSEngineTips_2", "bare QJSEngine::evaluate", BM_QJSEngineTips},
               .goal = Goal{.limit = 3},
               .configure = ms});
    bench.Add({.label = "10,000 formulas declaring a variable: EvalJavaScript / QJSEngine::evaluate",
               .ours = {"BM_EvalJavaScriptFormulas", "EvalJavaScript", BM_EvalJavaScriptFormulas},
               .peer = {"BM_QJSEngineFormulas", "bare QJSEngine::evaluate", BM_QJSEngineFormulas},
               .goal = Goal{.limit = 3},
               .configure = ms});
    bench.Add({.label = "10,000 formulas assigning an undeclared name: EvalJavaScript / QJSEngine::evaluate",
               .ours = {"BM_EvalJavaScriptAssignments", "EvalJavaScript", evaluateAll(assignments, true)},
               .peer = {"BM_QJSEngineAssignments", "bare QJSEngine::evaluate", evaluateAll(assignments, false)},
               .configure = ms});
    bench.Add({.label = "a formula changing String.prototype: EvalJavaScript / a new QJSEngine",
               .ours = {"BM_EvalJavaScriptPatching", "EvalJavaScript", BM_EvalJavaScriptPatching},
               .peer = {"BM_NewQJSEnginePatching", "a new QJSEngine per evaluation", BM_NewQJSEnginePatching},
               .goal = Goal{.limit = 1.5},
               .configure = ms});
    return bench.Run();
}
