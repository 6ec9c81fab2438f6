/*
 * Registers the send, get, dialog-file and OLE-file record classes so the loading archive can
 * create them by class name.
 */
#include "core/archive_classes.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/ole_file.h"
#include "core/send_data.h"

void RegisterCoreArchiveClasses()
{
    for (const CRuntimeClass *cls : {&CSendData::classCSendData, &CGetData::classCGetData,
                                     &CDlgFile::classCDlgFile, &COleFile::classCOleFile})
        RegisterArchiveClass(cls);
}
