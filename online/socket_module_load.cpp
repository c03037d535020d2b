#include "socket_module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#endif

#include <mutex>

namespace socket_module {

namespace {

struct Loaded {
    const Api *api = nullptr;
    QString error;
};

Loaded load_once()
{
    Loaded loaded;
    void *entry = nullptr;
#ifdef _WIN32
    // Beside the program only, never from the current folder or the search path; what it links
    // comes from beside the program (Qt) and from the system's folder.
    HMODULE module =
        LoadLibraryExW(L"tessaro_net.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        loaded.error = QStringLiteral("tessaro_net.dll could not be loaded (error %1)").arg(GetLastError());
        return loaded;
    }
    entry = reinterpret_cast<void *>(GetProcAddress(module, ENTRY_POINT));
#else
    // Where the program is installed, beside it in the build, else through the program's library
    // path (tests elsewhere in the build).
    const QString folder = QCoreApplication::applicationDirPath();
    void *module = nullptr;
    if (!folder.isEmpty())
        for (const char *place : {"/" TESSARO_NET_MODULE_INSTALLED, "/libtessaro_net.so"}) {
            module = dlopen(QFile::encodeName(folder + QLatin1String(place)).constData(), RTLD_NOW | RTLD_LOCAL);
            if (module)
                break;
        }
    if (!module)
        module = dlopen("libtessaro_net.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        loaded.error = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    entry = dlsym(module, ENTRY_POINT);
#endif
    if (!entry) {
        loaded.error = QStringLiteral("the network module has no entry point");
        return loaded;
    }
    loaded.api = reinterpret_cast<EntryPoint>(entry)();
    return loaded;
}

} // namespace

const Api *load(QString *error)
{
    // Kept for the whole process: the module's code runs in every stream it made.
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load_once(); });
    if (!loaded.api && error)
        *error = QStringLiteral("the network module could not be loaded: %1").arg(loaded.error);
    return loaded.api;
}

} // namespace socket_module
