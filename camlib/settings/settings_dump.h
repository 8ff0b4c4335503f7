#pragma once
// When the settings tree is written to its store: at stop, on the DUMP_CFG
// option and on export. The camera object owns the dump switch (on with every
// open) and implements `SettingsHost`.
#include <cstdint>

#include "settings/implcfg.h"
#include "vandrelcam.h"

namespace vandrel {

class SettingsMemory;

class SettingsHost {
  public:
    // Writes the camera's current camera-level, pipeline and black-balance keys
    // into the tree (the camera's SaveCameraSettings).
    virtual void SaveCurrentSettings() = 0;
    // The camera memory that holds the settings image; null when there is none.
    virtual SettingsMemory* Memory() = 0;

  protected:
    ~SettingsHost() = default;
};

// A streaming camera stops: the current settings go into the tree, and with
// the dump switch on and a tree, the tree goes to its store.
void SaveSettingsAtStop(Implcfg& cfg, SettingsHost& host, bool dumpSwitch);

// DUMP_CFG put: 1 switch on, 0 off (0 when changed, 1 when already so), -1
// write now (the store's result); 0x80004001 without a tree, 0x80070057 for
// any other value.
HRESULT PutDumpCfg(Implcfg& cfg, SettingsHost& host, bool& dumpSwitch, int32_t value);

// Export: "*" the settings image at the store's address, "0x…" at that
// hexadecimal address, anything else a file path (".json" in any case gives
// JSON, else INI).
HRESULT dump_to_file(Implcfg& cfg, SettingsHost& host, const char* text);

}  // namespace vandrel
