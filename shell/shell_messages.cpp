/*
 * Registers the shell's four message names during static initialisation, so each id is fixed
 * before any window uses it.
 */
#include "shell/shell_messages.h"

#include "platform/registered_message.h"

const UINT WM_BTNPRESSED = platform::RegisterWindowMessage(QStringLiteral("WM_BTNPRESSED"));
const UINT WM_CREATESHEET = platform::RegisterWindowMessage(QStringLiteral("WM_CREATESHEET"));
const UINT WM_REMOVESHEET = platform::RegisterWindowMessage(QStringLiteral("WM_REMOVESHEET"));
const UINT WM_REFRESHVIEW = platform::RegisterWindowMessage(QStringLiteral("WM_REFRESHVIEW"));
