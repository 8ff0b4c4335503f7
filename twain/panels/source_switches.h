#pragma once
// The data source's own settings as the Global panel changes them: the byte
// order of the images it transfers to this host, kept per host program, and
// the registry where its settings live.
#include "win/registry.h"
#include "win/win_types.h"

namespace vandrel::twain {

class SourceSwitches {
  public:
    virtual win::Registry& Registry() = 0;
    // Red and blue exchanged in every image copied from now on.
    virtual bool SwapRedBlue() const = 0;
    virtual void SetSwapRedBlue(bool swap) = 0;
    // The host program's file name; empty when it is not known.
    virtual win::WideString HostExecutable() const = 0;

  protected:
    ~SourceSwitches() = default;
};

}  // namespace vandrel::twain
