#pragma once

// The node buttons' "报表设计" opens the report designer.
void RegisterReportDesigner();
