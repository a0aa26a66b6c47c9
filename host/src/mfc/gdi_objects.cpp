// GDI objects: bitmaps that hold SVG pictures, palettes, and the drawing previews made of them.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "host/dbobject.h"
#include "host/dxf.h"
#include "host/strict.h"
#include "mfc/dialog_internal.h"
#include "runtime/runtime_internal.h"
#include "svg/svg.h"

namespace {
struct GdiObject {
    enum Kind { Bitmap, Palette } kind = Bitmap;
    std::string svg;
    std::uint64_t call = 0;   // the outermost call that made it (0: none)
    int shownBy = 0;          // picture controls that show it
};

// The map owns the objects and is keyed by their addresses, which serve as handles. A handle is
// looked up here before it is used, so a stale one is not dereferenced.
struct GdiBooks {
    std::mutex mutex;
    std::map<const void*, std::unique_ptr<GdiObject>> live;
};
GdiBooks& books() {
    static auto* b = new GdiBooks;   // objects may outlive static destruction order
    return *b;
}

void* make(GdiObject::Kind kind, std::string svg) {
    auto object = std::make_unique<GdiObject>();
    object->kind = kind;
    object->svg = std::move(svg);
    object->call = cadhost::internal::allocationSerial();
    // Taken before the move below empties the pointer; the object keeps its address inside the
    // map.
    void* handle = object.get();
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    b.live.emplace(handle, std::move(object));
    return handle;
}
}  // namespace

namespace cadhost {
int liveGdiObjectCount() {
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    return static_cast<int>(b.live.size());
}

std::string bitmapSvg(HBITMAP bitmap) {
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    auto it = b.live.find(bitmap);
    // Returns a copy made under the lock; an unknown handle or a palette gives an empty string.
    return it != b.live.end() && it->second->kind == GdiObject::Bitmap ? it->second->svg : std::string();
}

HBITMAP makeSvgBitmap(const std::string& svg) { return static_cast<HBITMAP>(make(GdiObject::Bitmap, svg)); }

namespace internal {
// Counts the live objects made during the last call and clears their mark, so a second query does
// not report them again. The objects themselves stay alive.
int takeLeakedGdiObjects() {
    const std::uint64_t call = lastCallSerial();
    // Serial 0 marks objects made outside a call; without this return they would be counted as
    // leaks.
    if (call == 0) return 0;
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    int n = 0;
    for (auto& [handle, object] : b.live)
        if (object->call == call) {
            object->call = 0;
            ++n;
        }
    return n;
}

bool isLiveBitmap(HBITMAP bitmap) {
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    auto it = b.live.find(bitmap);
    return it != b.live.end() && it->second->kind == GdiObject::Bitmap;
}

void countBitmapShown(HBITMAP bitmap, int change) {
    GdiBooks& b = books();
    std::lock_guard lock(b.mutex);
    auto it = b.live.find(bitmap);
    // The count stops at zero, and an unknown handle is ignored. DeleteObject refuses a bitmap
    // while the count is above zero.
    if (it != b.live.end()) it->second->shownBy = std::max(0, it->second->shownBy + change);
}
}  // namespace internal
}  // namespace cadhost

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return FALSE;
    // The message is chosen under the lock but recorded after it is let go, so addStrictFault runs
    // without the books locked. A null handle fails earlier and records nothing.
    std::string fault;
    {
        GdiBooks& b = books();
        std::lock_guard lock(b.mutex);
        auto it = b.live.find(object);
        if (it == b.live.end()) fault = "DeleteObject: the handle is no live GDI object";
        else if (it->second->shownBy > 0) fault = "DeleteObject: the bitmap is still shown by a picture control";
        else {
            b.live.erase(it);
            return TRUE;
        }
    }
    cadhost::addStrictFault(fault);
    return FALSE;
}

bool acdbGetPreviewBitmapFromDwg(const char* fileName, HBITMAP* bitmap, HPALETTE* palette) {
    // Both outputs are cleared before the checks, so a failure leaves null handles behind.
    if (bitmap != nullptr) *bitmap = nullptr;
    if (palette != nullptr) *palette = nullptr;
    if (fileName == nullptr || bitmap == nullptr) return false;
    std::string native;
    if (!cadhost::nativePath(fileName, native)) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) return false;
    std::string svg;
    {
        // The drawing is loaded into a temporary database that is gone before the handles are
        // made; the SVG text is all that stays.
        AcDbDatabase db(false);
        cadhost::DxfError error;
        if (!cadhost::loadDxf(native, db, error)) return false;
        svg = cadhost::drawSvg(&db);
    }
    *bitmap = cadhost::makeSvgBitmap(svg);
    // The palette is an object of its own with no picture. It counts as live until the caller
    // passes it to DeleteObject, just like the bitmap.
    if (palette != nullptr) *palette = static_cast<HPALETTE>(make(GdiObject::Palette, std::string()));
    return true;
}
