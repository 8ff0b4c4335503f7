// Record texts read within their fields: a terminated field, one filled to
// its last byte with no terminator (the neighbouring bytes must not leak in),
// and the field sizes of the network and USB records.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/base/record_text.h"
#include "vandrelnam.h"

namespace {

TEST(RecordTextTest, ReadsUpToTheTerminatorOrTheFieldEnd) {
    struct Case {
        const char* bytes;
        size_t capacity;
        const char* text;
    } cases[] = {
        {"cam\0junk", 8, "cam"},
        {"abcdefgh", 4, "abcd"},  // no terminator inside the field
        {"\0abc", 4, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(recordText(c.bytes, c.capacity), c.text) << c.text;
    EXPECT_EQ(recordText(nullptr, 8), QString());
}

TEST(RecordTextTest, AFullNetworkRecordStaysInsideItsFields) {
    OrvixnamDevice record;
    std::memset(&record, 'x', sizeof record);
    std::memset(record.id, 'i', sizeof record.id);
    std::memset(record.name, 'n', sizeof record.name);
    EXPECT_EQ(recordText(record.id), QString(128, QLatin1Char('i')));
    EXPECT_EQ(recordText(record.name), QString(516, QLatin1Char('n')));

    char usbName[64];
    std::memset(usbName, 'u', sizeof usbName);
    EXPECT_EQ(recordText(usbName).size(), 64);
}

}  // namespace
