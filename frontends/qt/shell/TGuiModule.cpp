/*
 * Loads a shared library, looks up its entry function by name and hands the program's arguments
 * over to it.
 */
#include "TGuiModule.h"

#include "TTextCatalog.h"

#include <cstdio>
#include <dlfcn.h>

int TGuiModule::Run(const std::string& path, int argc, char** argv)
{
    // Never unloaded (see the header), so the handle is not closed.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // dlerror() may return null, and a std::string cannot be built from a null pointer.
        const char* why = ::dlerror();
        std::fprintf(stderr, "kaptor: %s\n",
                     TTextCatalog::Format(TTextId::GuiModuleNotLoaded,
                                          {path, why != nullptr ? why : "unknown error"})
                         .c_str());
        return 1;
    }
    using TEntry = int (*)(int, char**);
    // The cast checks nothing: the module must export exactly this unmangled name with the
    // signature of main().
    const auto entry = reinterpret_cast<TEntry>(::dlsym(module, KEntry));
    if (entry == nullptr) {
        std::fprintf(stderr, "kaptor: %s\n",
                     TTextCatalog::Format(TTextId::GuiModuleNoEntry, {path, KEntry}).c_str());
        return 1;
    }
    return entry(argc, argv);
}
