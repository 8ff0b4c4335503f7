#pragma once
// The sizes of the panel host's headers, from the header font's text height
// and the screen's horizontal resolution.
namespace vandrel::twain {

struct HeaderMetrics {
    int headerHeight = 0;  // H: text height + 2 margins
    int arrowSize = 0;     // A: text height + 1 margin
    int margin = 0;        // m: 2 pixels at 96 dots per inch
};

inline HeaderMetrics HeaderMetricsFor(int textHeight, int dotsPerInch) {
    const int margin = 2 * dotsPerInch / 96;
    return {textHeight + 2 * margin, textHeight + margin, margin};
}

}  // namespace vandrel::twain
