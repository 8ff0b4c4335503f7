/*
 * Parses the open parameters into the fields, chooses the settings store and serves typed reads
 * and writes on one property tree of text values. The constructor alone creates the tree: empty
 * for camera memory, filled from an INI or JSON file, or empty beside a registry store whose
 * values enter on first read. Without a tree, reads find nothing and writes do nothing. Reads and
 * writes take the mutex themselves, so a caller must not already hold it.
 */
#include "settings/implcfg.h"

#include <boost/property_tree/ptree.hpp>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/log.h"
#include "settings/hex_blob.h"
#include "settings/integer_text.h"
#include "settings/settings_text.h"
#include "settings/value_store.h"

namespace vandrel {
namespace {

using boost::property_tree::ptree;

// Empty parts are kept: "a=" gives "a" and "", and an empty text gives one empty part. The parts
// are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        parts.push_back(text.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

// A decimal value of the open parameters; text that is not a number gives 0.
int32_t DecimalOrZero(std::string_view text) {
    return ParseIntegerText<int32_t>(text).value_or(0);
}

// A dot in `name` descends one level. The pointer refers into the tree, so callers use it only
// while they hold the mutex.
const ptree* FindNode(const ptree& tree, const char* name) {
    const auto child = tree.get_child_optional(ptree::path_type(name, '.'));
    return child ? &*child : nullptr;
}

// The low 8, 16 or all 32 bits of a stored word, as the read's type (negative
// settings are stored as their 32-bit two's complement).
template <class T>
T LowBitsOf(uint32_t word) {
    using Unsigned = std::make_unsigned_t<T>;
    // The word 0xFFFFFFFE read as int16_t keeps 0xFFFE and gives -2; read as uint8_t it gives 254.
    return static_cast<T>(static_cast<Unsigned>(word));
}

}  // namespace

// Only the pointer to the model name is kept, so that text must outlive this object.
Implcfg::Implcfg(const char* modelName_, const char* params) : modelName(modelName_) {
    try {
        if (params && *params) {
            for (std::string_view token : Split(params, ';')) {
                if (token.empty()) continue;
                const auto parts = Split(token, '=');
                // A token with two or more "=" is ignored whole, so a path that contains "="
                // cannot be given here.
                if (parts.size() >= 3) continue;
                const std::string_view name = parts[0];
                if (name == "eeprom" || name == "ini" || name == "json" ||
                    (name == "registry" && RegistryStoreInstalled())) {
                    // The first letter of the name becomes the kind. A later store token replaces
                    // it but keeps the earlier path when it has none of its own: "ini=a;json" ends
                    // as 'j' with path "a".
                    kind = name[0];
                    if (parts.size() == 2) path = std::string(parts[1]);
                    VLOG_DEBUG("%s: %c, %s", "parse", kind, path.c_str());
                    continue;
                }
                // The options below need an "=": "god" alone is ignored, while "god=" with any
                // value, even an empty one, sets the field.
                if (parts.size() != 2) continue;
                const std::string_view value = parts[1];
                if (name == "wb") {
                    if (value == "temptint")
                        temptint = true;
                    else if (value == "rgb")
                        temptint = false;
                    VLOG_DEBUG("%s: temptint = %s", "parse", temptint ? "true" : "false");
                } else if (name == "ae") {
                    if (value == "false") aeEnable = false;
                } else if (name == "god") {
                    god = true;
                } else if (name == "disableaf") {
                    disableAf = true;
                } else if (name == "zerocopy") {
                    zerocopy = DecimalOrZero(value) != 0;
                    VLOG_DEBUG("%s: zerocopy = %s", "parse", zerocopy ? "true" : "false");
                } else if (name == "cpulatency") {
                    cpulatency = DecimalOrZero(value);
                    VLOG_DEBUG("%s: cpulatency = %d", "parse", cpulatency);
                }
            }
        }
        // Returning here leaves `kind` and `path` set but no tree, so the object acts as one
        // without a store.
        if (PrivateFlags() & kFlagIgnoreStoredSettings) return;
        if (kind != 'e' && kind != 'i' && kind != 'j' && kind != 'r') return;
        VLOG_DEBUG("%s: %c, %s", "Implcfg", kind, path.c_str());
        if (kind == 'r') {
            attachRegistry();
        } else if (kind == 'e') {
            // Stays empty until loadImage reads the camera memory, which needs the opened camera.
            tree_ = std::make_unique<ptree>();
        } else if (!path.empty()) {
            tree_ = std::make_unique<ptree>();
            readFile();
        }
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "Implcfg", e.what());
    }
}

Implcfg::~Implcfg() = default;

// No value is read now: each enters the tree when a read first asks for it.
void Implcfg::attachRegistry() {
    // A key that cannot be opened leaves both pointers null, so there is never a registry store
    // without a tree.
    store_ = OpenRegistryStore(modelName, path);
    if (store_) tree_ = std::make_unique<ptree>();
}

void Implcfg::readFile() {
    std::string text;
    bool read = false;
    try {
        text = ReadFileText(path);
        // Tells a failed read from a failed parse in the handler below.
        read = true;
        if (kind == 'i')
            TreeFromIni(text, *tree_);
        else
            TreeFromJson(text, *tree_);
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s, %c, %s", "Implcfg", e.what(), kind, path.c_str());
        // Drops whatever a failed parse may have left, so no half-read settings are used.
        tree_->clear();
        // A missing or blank file is a new store; anything else may still hold
        // the user's settings, which an automatic write must not replace.
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        storeUnreadable_ = read ? !blank : !FileMissing(path);
    }
}

bool Implcfg::getSwitch() const {
    // An explicit choice of 1 or -1 wins over the RAW mode; with 0 the processor is used unless
    // the mode is RAW.
    if (ispSwitch == 1) return true;
    if (ispSwitch == -1) return false;
    return !rawMode;
}

bool Implcfg::hasTree() const {
    // The answer holds after the lock is released: only the constructor sets the pointer, and
    // later steps change just the contents.
    std::lock_guard<std::mutex> lock(mutex_);
    return tree_ != nullptr;
}

template <class T>
std::optional<T> Implcfg::lookupInt(const char* name, const T* min, const T* max) const {
    // A null bound is no limit, which is how findInt gets the value unclamped.
    auto limited = [min, max](T value) {
        if (min && value < *min) return *min;
        if (max && value > *max) return *max;
        return value;
    };
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tree_ || !name) return std::nullopt;
        // Text that is not a number of type T does not end the search: the registry, if there is
        // one, is asked next.
        if (const ptree* node = FindNode(*tree_, name)) {
            if (const std::optional<T> value = ParseIntegerText<T>(node->data()))
                return limited(*value);
        }
        if (!store_) return std::nullopt;
        const std::optional<uint32_t> word = store_->ReadWord(name);
        if (!word) return std::nullopt;
        const T value = limited(LowBitsOf<T>(*word));
        // Kept so that the next read finds it in the tree. With a maximum of 100, a word of 300
        // read as uint16_t is stored as "100".
        tree_->put(ptree::path_type(name, '.'), IntegerText(value));
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
std::optional<T> Implcfg::findInt(const char* name) const {
    return lookupInt<T>(name, nullptr, nullptr);
}

template <class T>
T Implcfg::getInt(const char* name, T def, T min, T max) const {
    // The default is returned as given, neither clamped nor put into the tree.
    return lookupInt<T>(name, &min, &max).value_or(def);
}

int32_t Implcfg::getIntOr(const char* name, int32_t def) const {
    return findInt<int32_t>(name).value_or(def);
}

// Looks only in the tree and never asks the registry; GetHexBlob does that itself through
// fetchStoredBlob.
std::optional<std::string> Implcfg::getText(const char* name) const {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tree_ || !name) return std::nullopt;
        const ptree* node = FindNode(*tree_, name);
        if (!node) return std::nullopt;
        return node->data();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> Implcfg::fetchStoredBlob(const char* name) const {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tree_ || !store_ || !name) return std::nullopt;
        std::optional<std::vector<uint8_t>> bytes = store_->ReadBlob(name);
        if (!bytes) return std::nullopt;
        // This replaces a value already under that key, so call it only once the tree is known to
        // lack it, as GetHexBlob does.
        tree_->put(ptree::path_type(name, '.'), HexBlobText(bytes->data(), bytes->size()));
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Implcfg::putText(const char* name, const std::string& text) {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tree_ || !name) return;
        // Creates the parent nodes of a dotted key as needed. A failure is only logged; the caller
        // is not told.
        tree_->put(ptree::path_type(name, '.'), text);
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "putInt", e.what());
    }
}

template <class T>
void Implcfg::putInt(const char* name, T value) {
    putText(name, IntegerText(value));
}

#define VANDREL_IMPLCFG_INT_TYPE(T)                                   \
    template T Implcfg::getInt<T>(const char*, T, T, T) const;        \
    template std::optional<T> Implcfg::findInt<T>(const char*) const; \
    template void Implcfg::putInt<T>(const char*, T);
// The templates are defined in this source file, so other files can link only against the types
// instantiated here; a new type needs its own line.
VANDREL_IMPLCFG_INT_TYPE(uint8_t)
VANDREL_IMPLCFG_INT_TYPE(uint16_t)
VANDREL_IMPLCFG_INT_TYPE(uint32_t)
VANDREL_IMPLCFG_INT_TYPE(int16_t)
VANDREL_IMPLCFG_INT_TYPE(int32_t)
#undef VANDREL_IMPLCFG_INT_TYPE

std::string Implcfg::iniText() const {
    // The lock covers just the conversion, so callers write the returned text without holding it.
    std::lock_guard<std::mutex> lock(mutex_);
    return tree_ ? TreeToIni(*tree_) : std::string();
}

std::string Implcfg::jsonText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tree_ ? TreeToJson(*tree_) : std::string();
}

}  // namespace vandrel
