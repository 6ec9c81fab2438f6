#include "controls/grid_rules.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"

void DeleteGridRules(const QList<GridRulesKey> &grids)
{
    for (const GridRulesKey &grid : grids) {
        // The executing side binds the node id and the name as values: a name can
        // only ever name a control.
        CSendData request;
        request.Command = RequestCommand::DeleteGridRules;
        request.Number1 = grid.NodeID;
        request.KeyValue = grid.CtrlName;
        CGetData reply;
        SubmitRequest(reply, request);
    }
}
