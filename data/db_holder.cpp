#include "data/db_holder.h"

CDbHolder::~CDbHolder()
{
    if (Connection_.IsOpen())
        Connection_.Close();
}
