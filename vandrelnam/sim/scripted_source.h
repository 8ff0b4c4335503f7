/*
 * Declares a camera source whose devices, values and open failures are set by calls instead of
 * hardware. Library uses it through the CameraSource interface, while Source() gives access to the
 * steering calls; both work on the same mutex-guarded state.
 */
#pragma once
// The scripted network cameras of the test build (see vandrelnam_sim.h).
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/camera_source.h"

namespace vandrelnam::sim {

struct ScriptedDevice {
    OrvixnamDevice record{};
    std::map<int, int> values;  // current value per parameter id
    // False after Remove: the device leaves List and Open refuses it, but Get and Put still reach
    // its values.
    bool listed = true;
    bool failOpen = false;
};

class ScriptedCamera;

class ScriptedSource : public CameraSource {
  public:
    ScriptedSource();
    std::vector<OrvixnamDevice> List() override;
    std::unique_ptr<NetworkCamera> Open(const OrvixnamDevice& device) override;
    Resolutions ResolutionsOf(const OrvixnamDevice& device) override;
    // Zero keeps Library from starting its watcher, so list events come from Remove.
    int WatchIntervalMs() const override { return 0; }
    void Note(const std::string& line) override;

    void Reset();
    bool Remove(const std::string& id);
    void FailOpen(const std::string& id, bool fail);
    bool Change(const std::string& id, int para, int value);
    int Value(const std::string& id, int para);
    std::string Journal();
    void ClearJournal();

    // For the cameras: values under the source's lock.
    bool Get(const std::string& id, int para, int& value);
    bool Put(const std::string& id, int para, int value);
    void Closed(ScriptedCamera* camera);

  private:
    void Script();

    std::mutex mutex_;
    std::map<std::string, ScriptedDevice> devices_;
    // Not owned; a camera takes itself out through Closed in its destructor.
    std::set<ScriptedCamera*> open_;
    std::string journal_;
};

ScriptedSource& Source();

}  // namespace vandrelnam::sim
