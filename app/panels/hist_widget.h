#pragma once
// The live image's 256-bin histograms with two vertical handles, the low and
// the high level of the shown channel. Dragging a handle changes the level
// range; the widget reports every change through levelChanged.
//
// Rows: 0 red, 1 green, 2 blue, 3 grey. Channels: 0-2 one colour, 3 all
// three colours together ("RGB", whose levels are kept equal), 4 grey.
// Levels are on the 0..255 scale of the axis.
#include <QWidget>
#include <array>

class ZxHistWidget : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = 4;
    static constexpr int kBins = 256;
    enum Channel : uchar { Red = 0, Green = 1, Blue = 2, Rgb = 3, Grey = 4 };

    explicit ZxHistWidget(QWidget* parent = nullptr);

    // Copies and normalises the rows: the three colours share one scale, the
    // grey row has its own. An all-zero table stays flat.
    void setHistogram(const float hist[kRows][kBins]);
    // Channel 3 first merges the colour levels to their widest range and
    // reports it. A channel beyond 4 is ignored.
    void setHistogramChannel(uchar channel);
    // Stores the four pairs without reporting them.
    void setLevel(const ushort low[kRows], const ushort high[kRows]);

    uchar channel() const { return m_channel; }
    float bin(int row, int index) const { return m_hist[row][index]; }
    ushort low(int pair) const { return m_levels[pair].low; }
    ushort high(int pair) const { return m_levels[pair].high; }

  signals:
    // Four lows and four highs, valid only during the emission.
    void levelChanged(ushort* low, ushort* high);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Level {
        ushort low = 0;
        ushort high = 255;
    };

    Level& shownLevel();
    // Where a level stands on the axis.
    double levelX(ushort level) const;
    // After a drag step: channel 3 keeps the colours equal, then a repaint
    // and the report of all four pairs.
    void afterDragStep();
    void emitLevels(const std::array<ushort, kRows>& low, const std::array<ushort, kRows>& high);
    void dragLowTo(int value);
    void dragHighTo(int value);

    void paintAxis(QPainter& painter, int w, int h, int f) const;
    void paintCurve(QPainter& painter, int row, int w, int h, int f) const;
    void paintHandles(QPainter& painter, int w, int h, int f);

    float m_hist[kRows][kBins] = {};
    std::array<Level, kRows> m_levels;
    uchar m_channel = Red;
    bool m_dragLow = false;
    bool m_dragHigh = false;
};
