// Keeping the ESC key from the host.
#pragma once

// tzk_lockesc (Enable(true)) and tzk_escon (Enable(false)).
class CEscKeyLock {
public:
    virtual ~CEscKeyLock() = default;
    void Enable(bool on);
};
