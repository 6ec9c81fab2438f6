#pragma once

// Makes the data service answer report requests (command 6) with this
// filling. The client program and the application server call it before they
// serve requests.
void RegisterReportFill();
