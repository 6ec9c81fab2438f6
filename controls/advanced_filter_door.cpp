/*
 * Keeps one process-wide runner. Installing swaps it in and returns the old one. Running copies
 * the runner before calling it.
 */
#include "controls/advanced_filter_door.h"

#include <utility>

namespace {

// Used on the user-interface thread only.
AdvancedFilterRunner &runner()
{
    static AdvancedFilterRunner instance;
    return instance;
}

} // namespace

AdvancedFilterRunner SetAdvancedFilterRunner(AdvancedFilterRunner next)
{
    return std::exchange(runner(), std::move(next));
}

bool RunAdvancedFilter(QWidget *owner, const QString &fieldListXml, QString *condition)
{
    if (!runner() || !condition)
        return false;
    // The copy keeps the running dialog's runner alive even if it installs another while open.
    const AdvancedFilterRunner run = runner();
    return run(owner, fieldListXml, condition);
}
