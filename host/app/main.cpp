// cadhost: the stand-in CAD host as a program. Loads the plug-in, opens a drawing, runs AutoLISP
// and saves the drawing again; see host/README.md, "cadhost".
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <strings.h>
#include <unistd.h>

#include "host/database.h"
#include "host/dxf.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "host/win.h"
#include "lisp/console.h"
#include "options.h"
#include "svg/svg.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;
constexpr int kExitSaveFailed = 3;
constexpr int kExitStrict = 4;
constexpr int kExitTimedOut = 5;

void fail(const std::string& message) { std::cerr << "cadhost: " << message << "\n"; }

bool readFile(const std::string& path, std::string& text) {
    // A folder opens as a stream that reads nothing; it is not an empty file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return false;
    text = buf.str();
    return true;
}

std::deque<std::string> splitLines(const std::string& text) {
    std::deque<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Ends the process when the run is not done in time, so a script that loops for ever (or a call
// that never returns) cannot hold up whoever runs cadhost. Disarmed before the save, so a file
// is either written whole or not at all.
class Watchdog {
public:
    explicit Watchdog(double seconds) : mSeconds(seconds) {
        if (seconds > 0.0) mThread = std::thread([this] { watch(); });
    }
    ~Watchdog() { disarm(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void disarm() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, std::chrono::duration<double>(mSeconds), [this] { return mDone; })) return;
        std::fflush(stdout);
        std::fprintf(stderr, "\ncadhost: timed out after %g s; nothing saved\n", mSeconds);
        std::_Exit(kExitTimedOut);
    }

    double mSeconds;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

// The folder of the running executable, to find the plug-in built beside it.
std::string executableDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A layer of the drawing that may become current: one that is not frozen.
bool hasLayer(AcDbDatabase& db, const std::string& name) {
    AcDbLayerTable* table = nullptr;
    if (db.getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    AcDbLayerTableRecord* layer = nullptr;
    const bool found = table->getAt(name.c_str(), layer, AcDb::kForRead) == Acad::eOk;
    table->close();
    if (!found) return false;
    const bool frozen = layer->isFrozen();
    layer->close();
    return !frozen;
}

// With `pending`, the drawing about to become current: the layer CLAYER names must be one of
// its layers, not of the empty document the plug-in starts with; it is set once that drawing is.
bool applySets(const cadhost::app::Options& o, AcDbDatabase* pending) {
    for (const auto& [name, value] : o.sets) {
        std::string error;
        if (pending != nullptr && strcasecmp(name.c_str(), "CLAYER") == 0) {
            if (value.empty() || !hasLayer(*pending, value)) {
                fail("--set " + name + "=" + value + ": bad value for CLAYER: \"" + value + "\"");
                return false;
            }
            continue;
        }
        if (!cadhost::setSystemVariableFromText(name, value, error)) {
            fail("--set " + name + "=" + value + ": " + error);
            return false;
        }
    }
    return true;
}

int run(int argc, char** argv) {
    using namespace cadhost;
    app::Options o;
    std::string error;
    if (!app::parseOptions(argc, argv, o, error)) {
        fail(error);
        std::cerr << "Try 'cadhost --help'.\n";
        return kExitBadInput;
    }
    if (o.help) {
        std::cout << app::usage();
        return kExitOk;
    }

    // Everything that can be refused is checked before anything runs or is written.
    for (auto& input : o.inputs) {
        if (!input.isScript) continue;
        std::string text;
        if (!readFile(input.origin, text)) {
            fail("cannot read script " + input.origin);
            return kExitBadInput;
        }
        input.text = std::move(text);
    }
    std::deque<std::string> answers;
    if (o.hasAnswers) {
        std::string text;
        if (o.answers == "-") {
            std::ostringstream buf;
            buf << std::cin.rdbuf();
            text = buf.str();
        } else if (!readFile(o.answers, text)) {
            fail("cannot read answers " + o.answers);
            return kExitBadInput;
        }
        answers = splitLines(text);
    }
    // The root comes first: a drawing on a drive (C:\A\p.dxf) lies under it.
    if (!o.root.empty()) setMachineRoot(o.root);
    std::unique_ptr<AcDbDatabase> drawing;
    if (!o.open.empty()) {
        drawing = std::make_unique<AcDbDatabase>(false);
        DxfError dxfError;
        std::string native;
        if (!nativePath(o.open, native)) {
            fail(o.open + ": cannot open the drawing: no such drive");
            return kExitBadInput;
        }
        if (!loadDxf(native, *drawing, dxfError)) {
            dxfError.file = o.open;
            std::cerr << dxfError.text() << "\n";
            return kExitBadInput;
        }
        if (!dxfError.dropped.empty())
            std::cerr << "cadhost: " << o.open << ": a save will not carry " << dxfError.dropped << "\n";
    }
    newDocument();
    if (!applySets(o, drawing.get())) return kExitBadInput;
    setAnswers(std::move(answers));

    Watchdog watchdog(o.timeout);
    const std::string modulePath = o.module.empty() ? executableDir() + "/QuorvexKestrovane.so" : o.module;
    Application* plugin = loadApplication(modulePath, error);
    if (plugin == nullptr) {
        fail("cannot load the plug-in " + modulePath + ": " + error);
        return kExitBadInput;
    }
    sendAppMessage(plugin, AcRx::kInitAppMsg);
    if (drawing) {
        openDocument(drawing.release(), o.open);
        // The drawing's own header must not undo what the command line set.
        if (!applySets(o, nullptr)) return kExitBadInput;
    }
    sendAppMessage(plugin, AcRx::kLoadDwgMsg);

    {
        lisp::Console console;
        for (const auto& input : o.inputs) console.run(input.text, input.origin);
    }

    takePrinted();  // the console has ended its last line
    sendAppMessage(plugin, AcRx::kUnloadDwgMsg);
    sendAppMessage(plugin, AcRx::kUnloadAppMsg);
    if (const std::string tail = takePrinted(); !tail.empty() && tail.back() != '\n') acutPrintf("\n");
    std::fflush(stdout);

    watchdog.disarm();
    int status = kExitOk;
    AcDbDatabase* db = currentDocument() != nullptr ? currentDocument()->database() : nullptr;
    if (!o.save.empty()) {
        if (db == nullptr || !saveDxf(*db, o.save, DxfVersion::R2000, error)) {
            fail("cannot save " + o.save + ": " + (db == nullptr ? std::string("no drawing") : error));
            status = kExitSaveFailed;
        }
    }
    if (!o.svg.empty()) {
        if (!writeSvg(db, o.svg, error)) {
            fail("cannot write " + o.svg + ": " + error);
            status = kExitSaveFailed;
        }
    }
    unloadApplication(plugin);

    if (const int faults = strictFaults(); faults > 0) {
        std::cerr << "cadhost: strict: " << faults << (faults == 1 ? " fault" : " faults")
                  << " in this run (objects left open, lists or selection sets left allocated)\n";
        if (o.strict && status == kExitOk) status = kExitStrict;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        fail(std::string("internal error: ") + e.what());
        return 1;
    }
}
