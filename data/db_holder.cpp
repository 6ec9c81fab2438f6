#include "data/db_holder.h"

// The service closes its connections when it goes.
CDbHolder::~CDbHolder() = default;
