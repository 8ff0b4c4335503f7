/*
 * Reads and writes 64-bit integers in the application's settings, opening a store for the single
 * call and closing it when the temporary dies, so nothing is cached here between calls. Writes
 * keep the value as given; limits apply only on reading.
 */
#include "common/camera_param_store.h"

#include <QSettings>
#include <memory>

#include "common/build_constants.h"

namespace {

// The application settings store, entered at `group`.
std::unique_ptr<QSettings> openGroup(const char* group) {
    auto store = std::make_unique<QSettings>(QString::fromLatin1(get__APP_ORG_NAME()),
                                             QString::fromLatin1(get__CFG_NAME()));
    store->beginGroup(group ? QString::fromLatin1(group) : QString());
    return store;
}

QString latin1(const char* text) {
    return text ? QString::fromLatin1(text) : QString();
}

}  // namespace

void cfgWrite(const char* group, const char* key, long long value) {
    openGroup(group)->setValue(latin1(key), value);
}

long long cfgRead(const char* group, const char* key, long long defaultValue, long long minimum,
                  long long maximum) {
    // A stored text that is no number reads as 0, as the store's other keys do.
    const long long stored = openGroup(group)->value(latin1(key), defaultValue).toLongLong();
    if (stored > maximum) return maximum;
    if (stored < minimum) return minimum;
    return stored;
}

long long cfgRead(const char* group, const char* key, stParam* limits) {
    if (!limits) return 0;
    // The default passes through the same clamp as a stored value: with value 5 and minimum 10, an
    // absent key yields 10. The `enabled` flag plays no part.
    return cfgRead(group, key, limits->value, limits->minimum, limits->maximum);
}
