/*
 * Maps list items to the page's channels and back. In colour, items 0 to 2 equal their channels,
 * but item 3 is RGB, because channel 3 is gray.
 */
#include "dshow/pages/histogram_channels.h"

#include "dshow/pages_shared/histogram_levels.h"

namespace vandrel::pages {

ChannelList ChannelListOf(bool grayMode, unsigned channel) {
    if (grayMode) return {{L"Gray"}, 0, kChannelGray};
    // Gray has no item in the colour list, so coming from gray output selects RGB.
    if (channel == kChannelGray) channel = kChannelRgb;
    const int selected = channel == kChannelRgb ? 3 : static_cast<int>(channel);
    return {{L"Blue", L"Green", L"Red", L"RGB"}, selected, channel};
}

unsigned ChannelOfItem(bool grayMode, int item, unsigned channel) {
    if (grayMode) return kChannelGray;
    if (item == 3) return kChannelRgb;
    if (item >= 0 && item <= 2) return static_cast<unsigned>(item);
    // With nothing selected (-1) the current channel stays.
    return channel;
}

}  // namespace vandrel::pages
