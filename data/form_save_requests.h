#pragma once

class CDataService;
class CGetData;
class CSendData;

// Command 52: the changed (STATUS 1) and new (STATUS 2) rows of the lists of
// a form, stored in one transaction with their triggers and automatic fields.
void ExecuteFormSave(CDataService &service, CSendData &request, CGetData &reply);

// Command 53: a master row ("MAST") and the rows of its detail lists ("SUB"),
// each detail row receiving the master's values its list's "RELATION" names.
// NewKey is the master's key.
void ExecuteMasterDetailSave(CDataService &service, CSendData &request, CGetData &reply);

// Both answer Status 1 only when at least one row was stored and all of them
// committed; the first row that fails rolls the whole save back.
