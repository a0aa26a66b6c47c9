// Keeping the ESC key from the host.
#pragma once

#include <host/win.h>

// tzk_lockesc (Enable(true)) and tzk_escon (Enable(false)).
class CEscKeyLock {
public:
    virtual ~CEscKeyLock() = default;
    void Enable(bool on);
};

// True while EscKeyFilter is registered with the host.
extern bool gEscFilterOn;

// TRUE (consumed) for ESC's keyboard messages, 0x100 to 0x109 with wParam 27.
BOOL EscKeyFilter(MSG* message);

// The filter must not outlive the module's code: the unload message and the detach remove it.
void ReleaseEscKeyLock();
