#pragma once
// The settings of one open camera: the open parameters that chose where they
// are kept, and the flat tree of settings keys (every value decimal text).
// Everything else reaches the settings through this object.
//
// Threads: the caller's thread (setters, open, stop, export) and the pipeline
// thread (one-push results, one-shot level range) both read and write the
// tree; one mutex inside serialises them. Store writes hold it only while the
// tree is turned into text, never across a camera-memory or file write.
#include <boost/property_tree/ptree_fwd.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

class SettingsMemory;
class ValueStore;

class Implcfg {
  public:
    // Parses the open parameters and, for an INI or JSON store, reads the file;
    // for the registry store (the Windows builds) opens its key, reading no
    // value yet. Never throws; a file that cannot be read leaves an empty
    // tree, a key that cannot be opened none.
    Implcfg(const char* modelName, const char* params);
    ~Implcfg();
    Implcfg(const Implcfg&) = delete;
    Implcfg& operator=(const Implcfg&) = delete;

    // Open parameters. `rawMode` and `ispSwitch` are changed by the RAW and
    // ISP options while the camera does not stream.
    const char* modelName;  // not owned
    std::string path;       // file path, the decimal camera-memory address, or a registry sub-key
    char kind = 0;          // 'e' camera memory, 'i' INI file, 'j' JSON file, 'r' registry, 0 none
    bool temptint = true;   // white balance as temperature/tint (else RGB gains)
    bool aeEnable = true;   // automatic exposure when nothing is saved
    bool rawMode = false;
    bool god = false;
    bool disableAf = false;
    int32_t ispSwitch = 0;  // 1 use the camera's image processor, -1 do not, 0 default
    int32_t cpulatency = 0;
    bool zerocopy = true;

    // Whether the camera's own image processor is used.
    bool getSwitch() const;

    // False when there is no store: reads give their defaults, writes do nothing.
    bool hasTree() const;

    // Typed reads (T: uint8_t, uint16_t, uint32_t, int16_t, int32_t). The stored
    // value clamped to [min, max]; `def` when there is no tree, no such key, or
    // its text is not a complete number of type T. With a registry store, a
    // key the tree lacks is read from the registry (the low 8, 16 or 32 bits
    // of a 4-byte word) and kept in the tree as read: clamped by getInt,
    // unclamped by findInt.
    template <class T>
    T getInt(const char* name, T def, T min, T max) const;
    int32_t getIntOr(const char* name, int32_t def) const;
    // The stored value, or nothing under the same conditions as above.
    template <class T>
    std::optional<T> findInt(const char* name) const;
    std::optional<std::string> getText(const char* name) const;
    // A blob of the registry store that the tree lacks, kept in the tree in
    // its hexadecimal form; nothing (and nothing kept) without a registry
    // store or when it holds no readable blob of that name.
    std::optional<std::vector<uint8_t>> fetchStoredBlob(const char* name) const;

    // Writes decimal text (T: uint8_t, uint16_t, uint32_t, int16_t, int32_t); an
    // existing key keeps its place. Nothing without a tree.
    template <class T>
    void putInt(const char* name, T value);
    void putText(const char* name, const std::string& text);

    // ---- Stores ----
    // Fills the tree from the settings image in camera memory (first open, 'e'
    // store only). A missing or damaged image leaves the tree empty.
    void loadImage(SettingsMemory* memory);
    // Writes the tree as a settings image at `address` (-1: the store's own).
    HRESULT dump_to_eeprom(SettingsMemory* memory, int64_t address);
    // Writes the tree to its store when asked to.
    HRESULT dump(SettingsMemory* memory);
    // The write when a streaming camera stops: as `dump`, but an image that
    // would not change is not written again (camera memory wears), and a store
    // that existed but could not be read is left alone, so nothing in it is
    // lost to a tree that started empty.
    HRESULT dumpAtStop(SettingsMemory* memory);
    // Writes the tree to a file: JSON when the path ends in ".json" (any case), else INI.
    HRESULT writeFile(const char* filePath);

  private:
    template <class T>
    std::optional<T> lookupInt(const char* name, const T* min, const T* max) const;
    void attachRegistry();
    // Every value of the tree to the registry, named by its whole dotted
    // key: blobs ("x" text) as bytes, decimal 32-bit text as a word, other
    // text left out. Nothing is deleted. 0 or the first write's failure.
    HRESULT saveRegistry();
    HRESULT writeImage(SettingsMemory* memory, int64_t address, bool automatic);
    HRESULT writeStore(SettingsMemory* memory, bool automatic);
    void readFile();
    std::optional<uint32_t> storeAddress() const;
    std::string iniText() const;
    std::string jsonText() const;

    mutable std::mutex mutex_;
    std::unique_ptr<boost::property_tree::ptree> tree_;
    std::unique_ptr<ValueStore> store_;  // the registry key ('r' only)
    // The store held data that could not be read (not merely missing).
    bool storeUnreadable_ = false;
    // The INI text known to be in camera memory at `storedAddress_`.
    std::optional<std::string> storedText_;
    uint32_t storedAddress_ = 0;
    uint64_t imageWrites_ = 0;
};

}  // namespace vandrel
