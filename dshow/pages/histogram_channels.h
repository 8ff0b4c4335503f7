#pragma once
// The histogram page's channel list: "Blue", "Green", "Red" and "RGB" for
// colour output, "Gray" alone for gray output; the list's item and the
// page's channel index (0 blue, 1 green, 2 red, 3 gray, 4 RGB) map onto
// each other.
#include <vector>

namespace vandrel::pages {

struct ChannelList {
    std::vector<const wchar_t*> items;  // English, translated when shown
    int selected;
    unsigned channel;  // the page's channel after the rebuild
};

ChannelList ChannelListOf(bool grayMode, unsigned channel);

// The channel of list item `item` (-1 when nothing is selected).
unsigned ChannelOfItem(bool grayMode, int item, unsigned channel);

// The channel an output change or a refresh starts from.
constexpr unsigned StartChannel(bool grayMode) {
    return grayMode ? 3u : 4u;
}

// The markers can be dragged: gray output shows entry 3, colour output the
// colour entries.
constexpr bool MarkersUsable(bool grayMode, unsigned channel) {
    return grayMode ? channel == 3 : channel != 3;
}

}  // namespace vandrel::pages
