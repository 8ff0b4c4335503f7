/*
 * Keeps one process-wide driver maker behind a mutex and calls a copy of it for each stream.
 */
#include "net/stream_driver.h"

#include <mutex>

namespace vandrel {
namespace {

std::mutex g_makerMutex;
StreamDriverMaker g_maker;

}  // namespace

void SetStreamDriverMaker(StreamDriverMaker maker) {
    std::lock_guard<std::mutex> lock(g_makerMutex);
    g_maker = std::move(maker);
}

std::unique_ptr<StreamDriver> MakeStreamDriver(const StreamDriverSetup& setup) {
    // The copy lets the maker run with the mutex released, so a slow one blocks nobody.
    StreamDriverMaker maker;
    {
        std::lock_guard<std::mutex> lock(g_makerMutex);
        maker = g_maker;
    }
    return maker ? maker(setup) : nullptr;
}

}  // namespace vandrel
