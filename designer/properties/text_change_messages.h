#pragma once

#include "designer/editors/item_list_form.h"

// The messages a static text or a drop-down sends when its text changes: the rows
// of a control's message list, each item written with the attributes "ACCEPT",
// "SENDCON", "MESSAGETYPE" and "MESSAGEPAR" only (no "EXPRESSIONPAR"), the
// condition expression as its text.
const ItemListForm &TextChangeMessageListForm();
