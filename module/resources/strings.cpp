#include "resources/resource.h"

const CadhostStringResource kModuleStringTable[] = {
    {IDS_PROGRAM_NAME, "QuorvexKestrovane"},
};
const int kModuleStringCount = static_cast<int>(sizeof kModuleStringTable / sizeof kModuleStringTable[0]);

namespace {
// The table lives with the module's code, so it is registered under the module's own handle.
class CStringTableRegistration {
public:
    CStringTableRegistration() : mModule(cadhostModuleHandleFromAddress(kModuleStringTable))
    {
        cadhostRegisterStringTable(mModule, kModuleStringTable, kModuleStringCount);
    }
    ~CStringTableRegistration() { cadhostUnregisterStringTable(mModule); }
    CStringTableRegistration(const CStringTableRegistration&) = delete;
    CStringTableRegistration& operator=(const CStringTableRegistration&) = delete;

private:
    HINSTANCE mModule;
};

CStringTableRegistration gStringTableRegistration;
}  // namespace
