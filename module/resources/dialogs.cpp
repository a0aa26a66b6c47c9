/*
 * Holds the drawing finder's dialog as constant tables, one template each for Traditional Chinese,
 * US English and Simplified Chinese, and registers them with the host. The templates share one id,
 * size and style and vary in language, title and control list. A file-level object registers them
 * when it is constructed and unregisters them when it is destroyed.
 */
#include "resources/resource.h"

namespace {
// The finder's controls are the same in every language but for the buttons' texts.
#define KV_SEARCH_DWG_CONTROLS(openText, cancelText)                                                       \
    {IDOK, "BUTTON", openText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 189, 161, 50, 14},   \
        {IDCANCEL, "BUTTON", cancelText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 189, 188, 50, 14}, \
        {IDC_FILE_LIST, "LISTBOX", "",                                                                      \
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, \
         232, 128},                                                                                         \
        {IDC_PREVIEW, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_BITMAP | SS_SUNKEN | SS_CENTERIMAGE, \
         7, 139, 106, 63}

// The edges line up: the list ends at 7 + 232 = 239 like the buttons at 189 + 50, and the preview
// ends at 139 + 63 = 202 like Cancel at 188 + 14. That leaves a margin of 7 inside the 246 by 209
// dialog.
const CadhostDialogControl kSearchDwgTraditional[] = {KV_SEARCH_DWG_CONTROLS("Open", "Cancel")};
const CadhostDialogControl kSearchDwgEnglish[] = {KV_SEARCH_DWG_CONTROLS("Open", "Cancel")};
const CadhostDialogControl kSearchDwgSimplified[] = {KV_SEARCH_DWG_CONTROLS("打  开", "取  消")};
#undef KV_SEARCH_DWG_CONTROLS

constexpr DWORD kSearchDwgStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Taken from the English list but used for all three templates, which holds only while each list
// expands the same macro (4 controls).
constexpr int kSearchDwgControls = static_cast<int>(sizeof kSearchDwgEnglish / sizeof kSearchDwgEnglish[0]);
}  // namespace

const CadhostDialogTemplate kModuleDialogTemplates[] = {
    {IDD_SEARCH_DWG, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), "搜尋 DWG/DXF 檔案", "System", 10,
     kSearchDwgStyle, 0, 0, 246, 209, kSearchDwgTraditional, kSearchDwgControls},
    {IDD_SEARCH_DWG, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "Sorting DWG/DXF File", "System", 10,
     kSearchDwgStyle, 0, 0, 246, 209, kSearchDwgEnglish, kSearchDwgControls},
    {IDD_SEARCH_DWG, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "搜寻 DWG/DXF 档案", "System", 10,
     kSearchDwgStyle, 0, 0, 246, 209, kSearchDwgSimplified, kSearchDwgControls},
};
const int kModuleDialogTemplateCount =
    static_cast<int>(sizeof kModuleDialogTemplates / sizeof kModuleDialogTemplates[0]);

namespace {
// Registered under the module's own handle, as the string table is.
class CDialogTemplateRegistration {
public:
    CDialogTemplateRegistration() : mModule(cadhostModuleHandleFromAddress(kModuleDialogTemplates))
    {
        cadhostRegisterDialogTemplates(mModule, kModuleDialogTemplates, kModuleDialogTemplateCount);
    }
    ~CDialogTemplateRegistration() { cadhostUnregisterDialogTemplates(mModule); }
    // A copy would unregister the same handle a second time.
    CDialogTemplateRegistration(const CDialogTemplateRegistration&) = delete;
    CDialogTemplateRegistration& operator=(const CDialogTemplateRegistration&) = delete;

private:
    HINSTANCE mModule;
};

// Stays below the tables, since objects in one source file are initialised in order of definition.
CDialogTemplateRegistration gDialogTemplateRegistration;
}  // namespace
