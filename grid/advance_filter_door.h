#pragma once

// Lets the controls below the grid (the icon board) show the advanced filter
// dialog "高级筛选" over their own field lists.
void ConnectAdvanceFilterDoor();
