#pragma once

#include "designer/design_columns.h"

#include <QList>
#include <QString>

class CDlgFile;

// The query behind a data source name of a stored panel design: the panel's
// own query when the name is the panel's, else the query of the first grid of
// that name among its controls, the pages of tab controls searched in turn.
// Empty when nothing of that name has one.
QString PanelSourceQuery(const CDlgFile &panel, const QString &name);

// The columns of a data source of the report's source panel (the panel or
// grid design stored under the model node): the source's query asked for one
// record. Empty without a node (id below 0), a panel design, a source of that
// name or a query, and when a request fails.
QList<DesignColumn> SourceColumns(int sourceNodeId, const QString &sourceName);
