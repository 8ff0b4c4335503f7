// Load and unload of the shared library. Test programs link the static core
// and never run these hooks.
#include "api/library/library_init.h"

namespace {

struct LibraryLifetime {
    LibraryLifetime() { vandrel::LibraryLoad(); }
    ~LibraryLifetime() { vandrel::LibraryUnload(); }
};

const LibraryLifetime g_lifetime;

}  // namespace
