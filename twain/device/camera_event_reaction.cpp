/*
 * Turns a camera event number into plain data and touches neither camera nor window itself. Events
 * in the table yield a panel code, the image event asks for a paint, and four failure events mark
 * the camera as lost with a text to show. An event outside these sets comes back with the
 * defaults, which ask for nothing.
 */
#include "twain/device/camera_event_reaction.h"

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

struct EventRow {
    uint32_t event;
    int code;
};

constexpr EventRow kNotified[] = {
    {1, kCodeExposureEvent},      {2, kCodeWhiteBalanceEvent}, {6, kCodeWhiteBalanceEvent},
    {9, kCodeFlatFieldEvent},     {10, kCodeDarkFieldEvent},   {12, kCodeLevelRangeEvent},
    {15, kCodeFixedPatternEvent},
};

constexpr uint32_t kEventImage = 4;
constexpr uint32_t kEventError = 0x80;
constexpr uint32_t kEventDisconnected = 0x81;
constexpr uint32_t kEventNoFrameTimeout = 0x82;
constexpr uint32_t kEventNoPacketTimeout = 0x85;

}  // namespace

CameraEventReaction ReactionToCameraEvent(uint32_t event) {
    CameraEventReaction reaction;
    // The event numbers in the table are distinct, so at most one row matches; events 2 and 6
    // share a code.
    for (const EventRow& row : kNotified)
        if (row.event == event) reaction.panelCode = row.code;
    if (event == kEventImage) reaction.newImage = true;
    // A stream that stops delivering packets is as lost as one that stops
    // delivering frames: the preview would freeze without a word.
    if (event == kEventError || event == kEventDisconnected || event == kEventNoFrameTimeout ||
        event == kEventNoPacketTimeout) {
        // Both texts are string literals, so the pointer stays valid after the return.
        reaction.cameraLost = true;
        reaction.lostText =
            event == kEventDisconnected ? "The camera was pulled out." : "Failed to preview.";
    }
    return reaction;
}

}  // namespace vandrel::twain
