/*
 * Keeps the current lens maker in one shared atomic pointer, so it can be replaced while another
 * thread reads it.
 */
#include "api/camera/lens_port.h"

#include <atomic>

namespace vandrel {
namespace {

std::atomic<LensMaker> g_lensMaker{&MakeLensController};

}  // namespace

void SetLensMaker(LensMaker maker) {
    g_lensMaker.store(maker, std::memory_order_release);
}

LensMaker InstalledLensMaker() {
    return g_lensMaker.load(std::memory_order_acquire);
}

}  // namespace vandrel
