/*
 * Appends each text to a list under a lock, null as an empty string; Texts returns a copy.
 */
#include "sim/win/fake_debug_output.h"

namespace vandrel::winsim {

void FakeDebugOutput::Write(const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.emplace_back(text ? text : "");
}

std::vector<std::string> FakeDebugOutput::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

}  // namespace vandrel::winsim
