// The ESC lock: a window-message filter that keeps ESC's keyboard messages from the host.
#include "utilities/esclock.h"

#include <host/editor.h>

bool gEscFilterOn = false;

BOOL EscKeyFilter(MSG* message)
{
    // Only the keyboard: other messages may carry 27 in wParam (a command id, a timer, a scroll
    // position) and are not ESC.
    if (message == nullptr || message->message < WM_KEYFIRST || message->message > WM_KEYLAST)
        return FALSE;
    return message->wParam == VK_ESCAPE ? TRUE : FALSE;
}

void CEscKeyLock::Enable(bool on)
{
    if (on == gEscFilterOn)
        return;
    gEscFilterOn = on;
    if (on)
        gEscFilterOn = acedRegisterFilterWinMsg(EscKeyFilter);
    else
        acedRemoveFilterWinMsg(EscKeyFilter);
}

void ReleaseEscKeyLock()
{
    if (!gEscFilterOn)
        return;
    acedRemoveFilterWinMsg(EscKeyFilter);
    gEscFilterOn = false;
}
