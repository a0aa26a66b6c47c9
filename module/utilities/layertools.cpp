#include "utilities/layertools.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "common/dbutils.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "utilities/layertools_internal.h"

const CString gMarkLayers("MARK");
const CString gAlwaysThawLayers("MM,GG,MHAT,M2,WIR,BORD");
const CString gLayoutLayers("LOUT*");

namespace {

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

// Upper-cases ASCII letters only (the host's MakeUpper), so UTF-8 names stay intact and compare
// as the host's look-up does.
std::string Upper(const CString& text)
{
    CString up(text);
    up.MakeUpper();
    return up.str();
}

bool IsGroupItem(const CString& item) { return !item.IsEmpty() && item[0] == '-'; }

// Splits a comma list and appends the companions of the group items as split (not of the
// companions themselves).
std::vector<CString> ExpandedItems(const CString& list)
{
    std::vector<CString> items;
    const int count = SplitString(list, ",", items);
    for (int i = 0; i < count; ++i) {
        const CString item = items[static_cast<std::size_t>(i)];
        if (!IsGroupItem(item)) continue;
        items.push_back(item + "1");
        items.push_back(item + "DIM");
        items.push_back(item + "DASH");
    }
    return items;
}

// The items as a matcher. Every matching item sets the same flag, so which one matches first
// does not change the outcome: exact names go into a set, prefixes into a short list, and a
// layer is tested without walking every item.
class LayerMatcher {
public:
    LayerMatcher(const std::vector<CString>& items, bool withPrefixes)
    {
        for (const CString& item : items) {
            std::string up = Upper(item);
            if (withPrefixes && !up.empty() && up.back() == '*') {
                std::string prefix = up;
                while (!prefix.empty() && prefix.back() == '*') prefix.pop_back();
                m_prefixes.push_back(prefix);
            }
            m_names.insert(std::move(up));
        }
    }

    bool Matches(const std::string& upperName) const
    {
        if (m_names.count(upperName) != 0) return true;
        for (const std::string& prefix : m_prefixes)
            if (upperName.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }

private:
    std::unordered_set<std::string> m_names;
    std::vector<std::string> m_prefixes;
};

// Walks the working database's layer table, each record open for write; `visit` answers whether
// it set the layer. Answers the number set, -1 without a table or an iterator.
template <class Visit>
int WalkLayers(Visit visit)
{
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return -1;
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr) return -1;
    AcDbLayerTableIterator* iter = nullptr;
    const Acad::ErrorStatus es = table->newIterator(iter, true, true);
    table->close();
    if (es != Acad::eOk || iter == nullptr) {
        delete iter;
        return -1;
    }
    int count = 0;
    for (; !iter->done(); iter->step()) {
        AcDbLayerTableRecord* layer = nullptr;
        if (iter->getRecord(layer, AcDb::kForWrite) != Acad::eOk || layer == nullptr) continue;
        const char* name = nullptr;
        layer->getName(name);
        if (visit(layer, Upper(name != nullptr ? name : ""))) ++count;
        layer->close();
    }
    delete iter;
    return count;
}

void FlushAndRedraw()
{
    if (AcTransactionManager* tm = CurTransactionManager()) tm->flushGraphics();
    acedRedraw(nullptr, 1);
}

const char* StringArg(const resbuf* rb)
{
    return rb != nullptr && rb->restype == RTSTR && rb->resval.rstring != nullptr ? rb->resval.rstring : nullptr;
}

// Adds a layer of that name with the host's defaults; the record is closed again. Answers its id,
// null when the host refuses the name or the record.
AcDbObjectId AddLayer(AcDbLayerTable* table, const CString& name)
{
    auto* layer = new AcDbLayerTableRecord;
    AcDbObjectId id;
    if (layer->setName(name) != Acad::eOk || table->add(id, layer) != Acad::eOk) {
        delete layer;
        return AcDbObjectId();
    }
    layer->close();
    return id;
}

enum class Query { Frozen, Off, On };

// tzk_freeze, tzk_offlay and tzk_onlay: the listed names whose layer passes the test, in the
// list's case; missing layers are made and not reported.
void QueryLayers(const resbuf* args, CString& text, Query query)
{
    text.Empty();
    const char* list = StringArg(args);
    if (list == nullptr) return;
    std::vector<CString> items;
    SplitString(list, ",", items);

    AcDbDatabase* db = WorkingDatabase();
    AcDbLayerTable* table = nullptr;
    if (db != nullptr && db->getLayerTable(table, AcDb::kForWrite) == Acad::eOk && table != nullptr) {
        for (const CString& item : items) {
            // An empty item names no layer; asking for it would only try to make one.
            if (item.IsEmpty()) continue;
            AcDbLayerTableRecord* layer = nullptr;
            const Acad::ErrorStatus es = table->getAt(item, layer, AcDb::kForWrite);
            if (es == Acad::eOk) {
                const bool reported = query == Query::Frozen ? layer->isFrozen()
                                      : query == Query::Off  ? layer->isOff()
                                                             : !layer->isOff();
                if (reported) text += "," + item;
                layer->close();
            } else if (es == Acad::eKeyNotFound) {
                AddLayer(table, item);
            }
        }
        table->close();
    }
    text.Trim(',');
}

}  // namespace

int SplitString(const CString& source, const CString& separator, std::vector<CString>& items)
{
    items.clear();
    if (source.IsEmpty()) return 0;
    const std::string& text = source.str();
    const std::string& sep = separator.str();
    if (sep.empty()) {
        items.emplace_back(source);
        return 1;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        if (at == std::string::npos) {
            items.emplace_back(text.substr(from));
            break;
        }
        items.emplace_back(text.substr(from, at - from));
        from = at + sep.size();
    }
    return static_cast<int>(items.size());
}

int FreezeLayersByList(CString list, bool freeze)
{
    const std::vector<CString> items = ExpandedItems(list);
    if (items.empty()) return 0;
    CDocLock lock;
    const LayerMatcher matcher(items, true);
    return WalkLayers([&](AcDbLayerTableRecord* layer, const std::string& upperName) {
        return matcher.Matches(upperName) && layer->setIsFrozen(freeze) == Acad::eOk;
    });
}

int FreezeLayersInvertOthers(CString list, bool freeze)
{
    const std::vector<CString> items = ExpandedItems(list);
    if (items.empty()) return 0;
    CDocLock lock;
    const LayerMatcher matcher(items, false);
    return WalkLayers([&](AcDbLayerTableRecord* layer, const std::string& upperName) {
        if (matcher.Matches(upperName)) {
            layer->setIsFrozen(freeze);
            return false;
        }
        return !upperName.empty() && upperName[0] == '-' && layer->setIsFrozen(!freeze) == Acad::eOk;
    });
}

bool SetCurrentLayer(const CString& name)
{
    CDocLock lock;
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return false;
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr) return false;
    AcDbObjectId id;
    const Acad::ErrorStatus es = table->getAt(name, id, false);
    table->close();
    return es == Acad::eOk && db->setClayer(id) == Acad::eOk;
}

namespace {

// The flags (two characters at least) and the comma list of tzk_layon and tzk_layonly; false
// when either is missing, the flags are short or the list has no item.
bool ReadFlagsAndList(const resbuf* args, CString& flags, CString& list, std::vector<CString>& items)
{
    const char* flagArg = StringArg(args);
    const char* listArg = args != nullptr ? StringArg(args->rbnext) : nullptr;
    if (flagArg == nullptr || listArg == nullptr) return false;
    flags = flagArg;
    list = listArg;
    return flags.GetLength() >= 2 && SplitString(list, ",", items) != 0;
}

}  // namespace

void LispLayOn(const resbuf* args)
{
    CString flags, list;
    std::vector<CString> items;
    if (!ReadFlagsAndList(args, flags, list, items)) return;

    CString thaw, groups, freeze;
    for (const CString& item : items) {
        if (IsGroupItem(item))
            groups += item + ",";
        else
            thaw += item + ",";
    }
    auto to = [&](char flag) -> CString* { return flag == '1' ? &thaw : flag == '0' ? &freeze : nullptr; };
    if (CString* target = to(flags[0])) *target += gMarkLayers + ",";
    if (CString* target = to(flags[1])) *target += groups + ",";
    if (flags.GetLength() >= 3)
        if (CString* target = to(flags[2])) *target += gLayoutLayers + ",";
    thaw.TrimRight(',');
    freeze.TrimRight(',');
    // Thawed first, so a layer that both lists reach ends frozen.
    FreezeLayersByList(thaw, false);
    FreezeLayersByList(freeze, true);
}

void LispLayOff(const resbuf* args)
{
    const char* list = StringArg(args);
    if (list == nullptr) return;
    FreezeLayersByList(list, true);
    FlushAndRedraw();
}

void LispLaySet(const resbuf* args)
{
    if (const char* name = StringArg(args)) SetCurrentLayer(name);
}

void LispLayOnly(const resbuf* args)
{
    CString flags, list;
    std::vector<CString> items;
    if (!ReadFlagsAndList(args, flags, list, items)) return;
    const CString lead = items.front();

    FreezeLayersInvertOthers(lead, false);
    SetCurrentLayer(lead);
    FreezeLayersInvertOthers(list, false);
    auto apply = [](char flag, const CString& list) {
        if (flag == '1') FreezeLayersByList(list, false);
        else if (flag == '0') FreezeLayersByList(list, true);
    };
    apply(flags[0], gMarkLayers);
    apply(flags[1], lead + "DIM");
    if (flags.GetLength() >= 3) apply(flags[2], gLayoutLayers);
    FreezeLayersByList(gAlwaysThawLayers, false);
    FlushAndRedraw();
}

void LispLayOnlyOff(const resbuf* args)
{
    const char* list = StringArg(args);
    if (list == nullptr) return;
    FreezeLayersInvertOthers(list, true);
    FlushAndRedraw();
}

void LispChkLayer(const resbuf* args)
{
    const char* listArg = StringArg(args);
    if (listArg == nullptr) return;
    const char* currentArg = StringArg(args->rbnext);
    const CString current(currentArg != nullptr ? currentArg : "");
    std::vector<CString> items;
    SplitString(listArg, ",", items);

    AcDbDatabase* db = WorkingDatabase();
    AcDbLayerTable* table = nullptr;
    if (db == nullptr || db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk || table == nullptr) return;

    AcDbObjectId makeCurrent;
    if (!current.IsEmpty()) {
        const Acad::ErrorStatus es = table->getAt(current, makeCurrent, false);
        // The new record is closed at once, so the list below can switch the same name too.
        if (es == Acad::eKeyNotFound) makeCurrent = AddLayer(table, current);
        else if (es != Acad::eOk) makeCurrent.setNull();
    }
    for (const CString& item : items) {
        // An empty item names no layer, and the host takes no layer without a name.
        if (item.IsEmpty()) continue;
        AcDbLayerTableRecord* layer = nullptr;
        const Acad::ErrorStatus es = table->getAt(item, layer, AcDb::kForWrite);
        if (es == Acad::eOk) {
            layer->setIsOff(false);
            layer->setIsLocked(false);
            layer->setIsFrozen(false);
            layer->close();
        } else if (es == Acad::eKeyNotFound) {
            AddLayer(table, item);
        }
    }
    table->close();
    if (!makeCurrent.isNull()) db->setClayer(makeCurrent);
}

void LispFreeze(const resbuf* args, CString& text) { QueryLayers(args, text, Query::Frozen); }
void LispOffLay(const resbuf* args, CString& text) { QueryLayers(args, text, Query::Off); }
void LispOnLay(const resbuf* args, CString& text) { QueryLayers(args, text, Query::On); }
