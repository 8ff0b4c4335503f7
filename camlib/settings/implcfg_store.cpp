// How the settings tree reaches and leaves its store: the settings image in
// camera memory, INI files, JSON files and the registry.
#include <boost/property_tree/ptree.hpp>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "base/log.h"
#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "settings/integer_text.h"
#include "settings/settings_image.h"
#include "settings/settings_memory.h"
#include "settings/settings_text.h"
#include "settings/value_store.h"

namespace vandrel {
namespace {

using boost::property_tree::ptree;

// A kind of 0 would put a NUL character into the log line.
char KindChar(char kind) {
    return kind ? kind : '-';
}

// Both ranges exclude their end, so an image that ends at 4096 does not overlap a range that
// begins there. The 64-bit sums cannot wrap.
bool Overlaps(uint64_t begin, uint64_t length, const MemoryRange& range) {
    return begin < uint64_t{range.begin} + range.length && range.begin < begin + length;
}

// Whether the image may go to [address, address + length) of `memory`.
bool FitsMemory(const SettingsMemory& memory, uint32_t address, size_t length) {
    const uint64_t end = uint64_t{address} + length;
    const uint32_t size = memory.MemorySize();
    // A memory size of 0 sets no limit, leaving only the 32-bit address space: 0xFFFFFF00 plus
    // 0x200 bytes is refused.
    if (end > (uint64_t{1} << 32) || (size != 0 && end > size)) return false;
    for (const MemoryRange& range : memory.ReservedRanges()) {
        if (Overlaps(address, length, range)) return false;
    }
    return true;
}

// Every node with a name and a value, named by its whole dotted key, in tree
// order (a node before its children).
void FlattenTree(const ptree& tree, const std::string& prefix,
                 std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, child] : tree) {
        // A nameless node, such as a JSON array element, has no key to be stored under and is left
        // out with its children.
        if (key.empty()) continue;
        const std::string name = prefix.empty() ? key : prefix + "." + key;
        // Skipping empty values lets saveRegistry look at text[0] without a check.
        if (!child.data().empty()) values.emplace_back(name, child.data());
        FlattenTree(child, name, values);
    }
}

// A decimal 32-bit number (white space around it allowed) as a registry word:
// a negative one as its two's complement.
std::optional<uint32_t> RegistryWordOf(const std::string& text) {
    // The range spans signed and unsigned settings alike: "-1" becomes 0xFFFFFFFF and "4294967295"
    // the same word. The typed read picks the meaning again through its low bits.
    const std::optional<int64_t> value = ParseSignedText(text, INT32_MIN, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

bool IsJsonPath(const char* path) {
    const char* dot = std::strrchr(path, '.');
    // The last dot and what follows must be exactly five characters, so "a.JSON" matches and
    // "a.json.bak" does not.
    if (!dot || std::strlen(dot) != 5) return false;
    const char json[] = ".json";
    for (int i = 0; i < 5; ++i) {
        if (std::tolower(static_cast<unsigned char>(dot[i])) != json[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<uint32_t> Implcfg::storeAddress() const {
    // A camera-memory store without a path uses address 0. An empty result means only that the
    // path is not a valid address.
    if (kind != 'e' || path.empty()) return 0;
    // Strictly decimal: a mistyped address must not send the image elsewhere.
    const auto address = ParseUnsignedText(path, UINT32_MAX, false);
    if (!address) return std::nullopt;
    return static_cast<uint32_t>(*address);
}

// Reads the header, then the compressed stream, decodes it to INI text and parses that. The live
// tree is replaced only after every step has succeeded.
void Implcfg::loadImage(SettingsMemory* memory) {
    if (kind != 'e' || !hasTree()) return;
    VLOG_DEBUG("%s: %c, %s", "init", kind, path.c_str());
    const std::optional<uint32_t> address = storeAddress();
    if (!address) {
        VLOG_ERROR("%s: bad address, %s", "init", path.c_str());
        return;
    }
    // A failed transfer says nothing about what the memory holds; keep it from
    // being replaced by an automatic write of a tree that started empty.
    auto transferFailed = [this](int32_t result) {
        // Negative results alone count as failed transfers; a short count does not mark the store
        // unreadable.
        if (result >= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        storeUnreadable_ = true;
    };

    uint8_t headerBytes[kSettingsImageHeaderSize] = {};
    // Without a memory object the result is negative, so the store is marked unreadable. It also
    // fails the size check below, which is why `memory` needs no further test afterwards.
    const int32_t got =
        memory ? memory->ReadMemory(*address, headerBytes, sizeof headerBytes) : E_NOTIMPL;
    const SettingsImageHeader header = ParseSettingsImageHeader(headerBytes);
    // A full read with a wrong signature means that no image is there: the flag stays clear and an
    // automatic write may put one there.
    if (got != static_cast<int32_t>(sizeof headerBytes) || !header.signatureOk) {
        VLOG_ERROR("%s: bad header, hr = %d", "init", got);
        transferFailed(got);
        return;
    }
    VLOG_DEBUG("%s: inlen = %u, outlen = %u", "init", header.textLength, header.compressedLength);
    if (!header.LengthsReadable()) return;
    // A stream that would end past the memory is a damaged image, not a failed
    // transfer: the next write replaces it.
    const uint64_t streamEnd =
        uint64_t{*address} + kSettingsImageHeaderSize + header.compressedLength;
    const uint32_t memorySize = memory->MemorySize();
    if (streamEnd > (uint64_t{1} << 32) || (memorySize != 0 && streamEnd > memorySize)) {
        VLOG_ERROR("%s: image beyond memory, outlen = %u", "init", header.compressedLength);
        return;
    }

    std::vector<uint8_t> stream(header.compressedLength);
    const int32_t streamGot = memory->ReadMemory(*address + kSettingsImageHeaderSize, stream.data(),
                                                 header.compressedLength);
    if (streamGot != static_cast<int32_t>(header.compressedLength)) {
        VLOG_ERROR("%s: short read, hr = %d", "init", streamGot);
        transferFailed(streamGot);
        return;
    }
    std::string text;
    if (!DecodeSettingsText(stream.data(), header.compressedLength, header.textLength, text)) {
        VLOG_ERROR("%s: bad stream", "init");
        return;
    }
    // Parsing into a separate tree keeps other threads from seeing a partly filled one and needs
    // no lock.
    ptree parsed;
    try {
        TreeFromIni(text, parsed);
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s, %c, %s", "init", e.what(), kind, path.c_str());
        std::lock_guard<std::mutex> lock(mutex_);
        tree_->clear();
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    tree_->swap(parsed);
    VLOG_DEBUG("%s: ok", "init");
    // What writing the tree unchanged would put there, so that is not written again.
    try {
        storedText_ = TreeToIni(*tree_);
        storedAddress_ = *address;
    } catch (const std::exception&) {
        // With no known text, the next automatic write goes ahead instead of being skipped as
        // unchanged.
        storedText_.reset();
    }
}

HRESULT Implcfg::dump_to_eeprom(SettingsMemory* memory, int64_t address) {
    return writeImage(memory, address, false);
}

// The checks run before camera memory is touched: text, address, the automatic skips, encoding,
// then the memory range. `automatic` adds only the skips, so a requested write always replaces an
// unreadable store or an identical image.
HRESULT Implcfg::writeImage(SettingsMemory* memory, int64_t address, bool automatic) {
    std::string text;
    try {
        text = iniText();
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "dump_to_eeprom", e.what());
        return E_FAIL;
    }
    // There is no tree or nothing in it; an existing image is not overwritten with an empty one.
    if (text.empty()) return E_FAIL;

    uint32_t target = 0;
    // -1 selects the store's own address; other values must fit in 32 bits.
    if (address == -1) {
        const std::optional<uint32_t> own = storeAddress();
        if (!own) {
            VLOG_ERROR("%s: bad address, %s", "dump_to_eeprom", path.c_str());
            return E_INVALIDARG;
        }
        target = *own;
    } else if (address < 0 || address > int64_t{UINT32_MAX}) {
        return E_INVALIDARG;
    } else {
        target = static_cast<uint32_t>(address);
    }

    const std::optional<uint32_t> own = storeAddress();
    // A copy written elsewhere says nothing about the store's own image, so only a write to its
    // own address may clear the unreadable flag.
    const bool toOwnAddress = own && *own == target;
    if (automatic) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (storeUnreadable_) {
            VLOG_ERROR("%s: store could not be read, kept", "dump_to_eeprom");
            return S_FALSE;
        }
        // The address must match too: the same text at another address still has to be written.
        if (storedText_ && storedAddress_ == target && *storedText_ == text) {
            VLOG_DETAIL("%s: unchanged", "dump_to_eeprom");
            return S_OK;
        }
    }

    std::vector<uint8_t> image;
    const HRESULT encoded = EncodeSettingsImage(text, image);
    if (encoded == E_OUTOFMEMORY) {
        VLOG_ERROR("%s: too large, inlen = %zu", "dump_to_eeprom", text.size());
        return encoded;
    }
    if (encoded < 0) return encoded;
    if (!memory) return E_NOTIMPL;
    if (!FitsMemory(*memory, target, image.size())) {
        VLOG_ERROR("%s: out of range, addr = %u, len = %zu", "dump_to_eeprom", target,
                   image.size());
        return E_INVALIDARG;
    }

    // The mutex is not held during the slow transfer, so two writes may overlap. If one takes
    // ticket 1 and another ticket 2 before the first ends, the first finds 2 in the counter and
    // records nothing.
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticket = ++imageWrites_;
        // Forgotten before the transfer: a write that fails midway leaves unknown contents, and
        // the next automatic write must not be skipped.
        storedText_.reset();
    }
    const int32_t result =
        memory->WriteMemory(target, image.data(), static_cast<uint32_t>(image.size()));
    // Both 0 and the full byte count mean success. Any other count is returned to the caller, but
    // the text is not recorded as stored.
    if (result == 0 || result == static_cast<int32_t>(image.size())) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another write that began meanwhile decides what the memory holds.
        if (ticket == imageWrites_) {
            storedText_ = std::move(text);
            storedAddress_ = target;
        }
        if (toOwnAddress) storeUnreadable_ = false;
    }
    return result;
}

HRESULT Implcfg::dump(SettingsMemory* memory) {
    return writeStore(memory, false);
}

HRESULT Implcfg::dumpAtStop(SettingsMemory* memory) {
    return writeStore(memory, true);
}

HRESULT Implcfg::writeStore(SettingsMemory* memory, bool automatic) {
    VLOG_DEBUG("%s: %c, %s", "dump", KindChar(kind), path.c_str());
    if (!hasTree()) return E_INVALIDARG;
    if (kind == 'e') return writeImage(memory, -1, automatic);
    // `automatic` makes no difference here: values go out one by one, so those the tree never read
    // stay as they are in the registry.
    if (kind == 'r') return saveRegistry();
    if (path.empty() || (kind != 'i' && kind != 'j')) return E_INVALIDARG;
    // A file store has only this guard; unlike the camera-memory image, it is written again even
    // when nothing changed.
    if (automatic) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (storeUnreadable_) {
            VLOG_ERROR("%s: %s could not be read, kept", "dump", path.c_str());
            return S_FALSE;
        }
    }
    try {
        // The text is complete, and the mutex free again, before the file is touched.
        WriteFileAtomically(path, kind == 'i' ? iniText() : jsonText());
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "dump", e.what());
        return E_INVALIDARG;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The file now holds this tree, so later automatic writes may replace it.
    storeUnreadable_ = false;
    return S_OK;
}

HRESULT Implcfg::saveRegistry() {
    std::vector<std::pair<std::string, std::string>> values;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tree_ || !store_) return E_INVALIDARG;
        // Copies the values under the lock so that the registry writes below run without it.
        FlattenTree(*tree_, std::string(), values);
    }
    HRESULT first = S_OK;
    for (const auto& [name, text] : values) {
        HRESULT written;
        // The "x" that HexBlobText puts first marks a blob; a decimal number cannot start with it.
        if (text[0] == 'x') {
            written = store_->WriteBlob(name, DecodeHexBlob(text));
        } else if (const std::optional<uint32_t> word = RegistryWordOf(text)) {
            written = store_->WriteWord(name, *word);
        } else {
            continue;
        }
        if (written < 0) {
            VLOG_ERROR("%s: %s, hr = 0x%08x", "saveRegistry", name.c_str(),
                       static_cast<unsigned>(written));
            // One failed value does not stop the rest; the first failure is what the caller gets.
            if (first >= 0) first = written;
        }
    }
    return first;
}

HRESULT Implcfg::writeFile(const char* filePath) {
    if (!filePath) return E_POINTER;
    if (!hasTree()) return E_NOTIMPL;
    VLOG_DEBUG("%s: %s", "dump_to_file", filePath);
    try {
        // The format follows the extension of `filePath`, not `kind`. This is an export: the
        // record of what the store holds and its unreadable flag stay unchanged.
        WriteFileAtomically(filePath, IsJsonPath(filePath) ? jsonText() : iniText());
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "dump_to_file", e.what());
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace vandrel
