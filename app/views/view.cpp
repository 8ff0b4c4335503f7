/*
 * Keeps three things in step for a view: the zoom, the offset of the image from its centre, and
 * two scroll bars whose value times ten is that offset. Zooming, fitting and resizing all end in
 * updateScrollBar, which sets each bar's range; a changed bar value comes back through the bar
 * slots as a new offset. Size, scale, offset and writing come from virtual operations, whose
 * defaults here stand for a view without canvas. Saving picks a path, writes through
 * saveWithFilePath and reports a failure to the user.
 */
#include "views/view.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/printf_text.h"
#include "common/window_host.h"
#include "files/save_format.h"
#include "measure/measure_manager.h"

namespace {

// One scroll-bar step moves the image by this many image pixels.
constexpr int kScrollStep = 10;

// The nearest integer, halves away from zero.
int roundAway(double value) {
    // Offsets run both ways from the centre, so rounding has to mirror: 2.5 gives 3 and -2.5 gives
    // -3.
    return static_cast<int>(std::lround(value));
}

const char* barStyle(bool vertical) {
    return vertical ? "QScrollBar::handle:vertical{background:rgba(0,0,0,0.5);border-radius:4px;}"
                      "QScrollBar::handle:vertical:hover{background:rgba(0,0,0,0.65)}"
                      "QScrollBar::handle:vertical:!enabled{background:rgba(0,0,0,0.35)}"
                    : "QScrollBar::handle:horizontal{background:rgba(0,0,0,0.5);border-radius:4px;}"
                      "QScrollBar::handle:horizontal:hover{background:rgba(0,0,0,0.65)}"
                      "QScrollBar::handle:horizontal:!enabled{background:rgba(0,0,0,0.35)}";
}

QScrollBar* makeBar(Qt::Orientation orientation, QWidget* parent) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setTracking(true);
    // Hidden until updateBar finds the canvas larger than the part in sight.
    bar->hide();
    bar->setStyleSheet(QLatin1String(barStyle(orientation == Qt::Vertical)));
    if (orientation == Qt::Vertical)
        bar->setFixedWidth(DpiScale(14));
    else
        bar->setFixedHeight(DpiScale(14));
    return bar;
}

QString text(const char* id) {
    // Without a loaded translation map the text is empty rather than a crash on the null pointer.
    return g_ml ? g_ml->value(id) : QString();
}

// Asks whether to save in a format the program does not list as keeping
// the measurement layer.
unsigned askUnsupportedFormat() {
    const QString message = text("IDD_SFT.com") + QStringLiteral("<p>  JPEG(*.jpg;*.jpeg)") +
                            QStringLiteral("<p>  PNG(*.png)") +
                            QStringLiteral("<p>  TIFF(*.tif;*.tiff)");
    ZxMessageBox box(hostWindow(), message, MsgContinue | MsgChooseAgain | MsgCancel, MsgContinue);
    return box.display();
}

}  // namespace

void showSaveFailure(const QString& path) {
    const QString message = formatTranslated(text("ids_savefilefail2"), {path});
    ZxMessageBox box(hostWindow(), message, MsgOk, MsgOk);
    box.display();
}

int zoomIndexOf(int percent) {
    // Searched from the end, so of equal steps the one with the highest index is returned.
    for (int i = g_zoomcnt - 1; i >= 0; --i)
        if (g_zoom[i] == percent) return i;
    return -1;
}

ZxView::ZxView(QWidget* parent)
    : QWidget(parent),
      m_rowLayout(new QHBoxLayout),
      m_vScrollBar(makeBar(Qt::Vertical, this)),
      m_hScrollBar(makeBar(Qt::Horizontal, this)) {
    // The slots also run when code changes a bar's value, and updateBar relies on this to move the
    // image with the bar.
    connect(m_vScrollBar, &QScrollBar::valueChanged, this, &ZxView::onVerScrollBarChanged);
    connect(m_hScrollBar, &QScrollBar::valueChanged, this, &ZxView::onHorScrollBarChanged);
    m_rowLayout->addWidget(m_vScrollBar);
    m_rowLayout->setSpacing(2);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    // The horizontal bar ends where the vertical bar begins.
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(m_hScrollBar);
    barRow->setContentsMargins(0, 0, m_vScrollBar->sizeHint().width(), 0);
    auto* column = new QVBoxLayout;
    column->addLayout(m_rowLayout);
    column->addLayout(barRow);
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    setLayout(column);
}

ZxView::~ZxView() = default;

void ZxView::insertDrawingWidget(QWidget* widget) {
    // Index 0 keeps the drawing widget left of the vertical bar, which the constructor added
    // first.
    m_rowLayout->insertWidget(0, widget);
}

// The defaults of the 27 operations.
void ZxView::setInitSize(int /*w*/, int /*h*/) {}
void ZxView::resetMManager() {}
ZxMeasureManager* ZxView::getMManager() const {
    return nullptr;
}
QPointF ZxView::getCenter2Image() const {
    return QPointF(0, 0);
}
QString ZxView::getCanvResInfo() const {
    return QString();
}
bool ZxView::saveEnabled() const {
    return false;
}
bool ZxView::quickSaveEnabled() const {
    return false;
}
void ZxView::setProcessing(const bool& on) {
    m_processing = on;
}
double ZxView::getScale() const {
    return 1.0;
}
QImage ZxView::getCurImage() {
    return QImage();
}
bool ZxView::supportMeasure() const {
    return true;
}
void ZxView::closeView(bool /*save*/) {}
void ZxView::setWatermark(const QString& /*text*/) {}
QString ZxView::getWatermark() const {
    return QString();
}
void ZxView::setScale(const double& /*scale*/) {}
QSize ZxView::getWidgetSize() const {
    // Negative sizes mean that there is none. With the default scale of 1 they also keep both bars
    // hidden: the canvas of -1 less the visible -1 leaves an overflow of 0.
    return QSize(-1, -1);
}
QSize ZxView::getCanvasSize() const {
    return QSize(-1, -1);
}
QSize ZxView::getFrameSize() const {
    return getCanvasSize();
}
bool ZxView::saveWithFilePath(const QString& /*path*/, const bool& /*withLayer*/) {
    return false;
}
void ZxView::setOffsetY(const int& /*y*/) {}
void ZxView::setOffsetX(const int& /*x*/) {}
QPoint ZxView::getOffsetPt() const {
    return QPoint(0, 0);
}

double ZxView::getWidth2Image() const {
    const double scale = getScale();
    // Widget pixels divided by the scale are image pixels: a widget 800 wide at scale 0.5 has room
    // for 1600 columns, and a canvas of 1200 limits the result to 1200. A scale of zero or less
    // gives 0 instead of a division by zero.
    const double inSight = scale > 0 ? getWidgetSize().width() / scale : 0;
    return std::min(double(getCanvasSize().width()), inSight);
}

QString ZxView::getCanvSizeInfo() const {
    const QSize canvas = getCanvasSize();
    if (canvas.width() <= 0 || canvas.height() <= 0) return QString();
    return QStringLiteral("%1 x %2").arg(canvas.width()).arg(canvas.height());
}

void ZxView::onVerScrollBarChanged(int y) {
    setOffsetY(kScrollStep * y);
}

void ZxView::onHorScrollBarChanged(int x) {
    setOffsetX(kScrollStep * x);
}

void ZxView::updateBar(QScrollBar* bar, int canvas, int visible, int offset, bool vertical) {
    // Both operands are image pixels. When the whole canvas is in sight there is nothing to
    // scroll, so the image is centred on this axis and the bar goes away.
    const int overflow = canvas - visible;
    if (overflow <= 0) {
        if (vertical)
            setOffsetY(0);
        else
            setOffsetX(0);
        bar->hide();
        return;
    }
    // A step is ten pixels and the offset runs both ways from the centre.
    const int reach = overflow / (2 * kScrollStep);
    // With a canvas of 2000 and 1000 in sight the overflow is 1000 and the range -50 to 50, which
    // is an offset of -500 to 500. Narrowing the range can clamp the bar's value and so already
    // move the image through the slot; `offset` is a copy taken before that.
    bar->setRange(-reach, reach);
    const int value = roundAway(offset / double(kScrollStep));
    // A changed value returns through the slot and puts the offset on a multiple of ten: 234 gives
    // the value 23 and then the offset 230. An equal value emits nothing and leaves the offset
    // alone.
    if (bar->value() != value) bar->setValue(value);
    bar->show();
}

void ZxView::updateScrollBar(const double& scale) {
    // Written as a negation so that a scale that is not a number is turned away too, before the
    // divisions below.
    if (!(scale > 0)) return;
    const QSize widget = getWidgetSize();
    const QSize canvas = getCanvasSize();
    const QPoint offset = getOffsetPt();
    // Dividing by the scale turns the widget's size into image pixels, the unit of the canvas and
    // the offset.
    updateBar(m_hScrollBar, canvas.width(), roundAway(widget.width() / scale), offset.x(), false);
    updateBar(m_vScrollBar, canvas.height(), roundAway(widget.height() / scale), offset.y(), true);
}

void ZxView::updateScale(const int& percent) {
    const double scale = percent / 100.0;
    if (percent == 0 || !(scale > 0)) return;
    // The scale goes first, because updateScrollBar reads sizes and offset back from the view and
    // they must belong to the new zoom.
    setScale(scale);
    updateScrollBar(scale);
}

void ZxView::fitWindow() {
    const QSize frame = getFrameSize();
    // An empty frame would make the ratio below divide by zero; zoom and fitted flag then stay as
    // they were.
    if (frame.width() == 0 || frame.height() == 0) return;
    const QSize widget = getWidgetSize();
    // The percentage at which the tighter side just fits: a 4000 x 2000 frame in an 800 x 600
    // widget gives min(0.2, 0.3), so 20.
    const double ratio = 100.0 * std::min(double(widget.width()) / frame.width(),
                                          double(widget.height()) / frame.height());
    // The last step in table order that lies strictly below the ratio wins, so the table has to
    // ascend for this to be the largest one. Index 0 stands when no step is below it.
    int index = 0;
    for (int i = 0; i < g_zoomcnt; ++i)
        if (g_zoom[i] < ratio) index = i;
    // A fit never enlarges.
    const int full = zoomIndexOf(100);
    if (g_zoom[index] > 100 && full >= 0) index = full;
    m_fitted = true;
    if (g_zoom[index] != 0) {
        const double scale = g_zoom[index] / 100.0;
        setScale(scale);
        updateScrollBar(scale);
    }
    // Sent on each completed fit, even when the index is the same as before.
    emit scaleIndexChanged(index);
}

int ZxView::getScaleIndex() const {
    const int percent = static_cast<int>(100 * getScale());
    const int index = zoomIndexOf(percent);
    if (index >= 0) return index;
    const int full = zoomIndexOf(100);
    return full >= 0 ? full : 0;
}

void ZxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scale stays, but a new size brings more or fewer image pixels into sight, so ranges and
    // visibility of the bars are worked out again.
    if (getScale() > 0) updateScrollBar(getScale());
}

QString ZxView::getSavePath() {
    for (;;) {
        // Starts as the format remembered last; the dialog writes the user's choice back into it.
        QString filter = g_mw->imgFmt();
        const QString filters =
            QStringLiteral("*.png;;*.jpg;;*.tif;;*.tiff;;*.fits;;") + text("ids_allsupported");
        // These filters have no details to hide: told to hide them, the
        // toolkit's own dialog would list them blank and answer no filter.
        QString path =
            QFileDialog::getSaveFileName(this, QString(), g_mw->workDir(), filters, &filter);
        // A name typed without extension takes the one of the chosen filter.
        if (!path.isEmpty()) path = withFilterExtension(path, filter);
        // Only measurements can be lost by a format without the layer.
        if (!path.isEmpty() && !saveSupportFormat(path, filter) && hasMeasurements()) {
            const unsigned answer = askUnsupportedFormat();
            // The next round reads the remembered format again, so a rejected choice leaves no
            // trace.
            if (answer == MsgChooseAgain) continue;
            // Cancel, or any answer other than continue, ends without a path and without
            // remembering the format.
            if (answer != MsgContinue) return QString();
        }
        // Also reached with an empty path, when the dialog was dismissed.
        g_mw->setImgFmt(filter);
        return path;
    }
}

bool ZxView::hasMeasurements() const {
    const ZxMeasureManager* manager = getMManager();
    // A view without a manager counts as one without measurements.
    return manager && !manager->getShapeListRef().isEmpty();
}

QString ZxView::saveImage(bool quick, bool withLayer) {
    if (quick) {
        // The quick road asks nothing: the main window supplies the path, and an empty one ends
        // the save without a message.
        const QString path = g_mw->getSaveFileName(false);
        if (path.isEmpty()) return path;
        // A failed write names no file in the status bar.
        if (!saveWithFilePath(path, withLayer)) {
            showSaveFailure(path);
            return QString();
        }
        return path;
    }
    const QString path = getSavePath();
    // An empty path means that the user backed out, which is no failure and shows no message.
    if (path.isEmpty()) return QString();
    if (!saveWithFilePath(path, withLayer)) {
        showSaveFailure(path);
        return QString();
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without a slash, or with only the leading one, is returned whole and leaves the
    // working folder unchanged.
    if (slash <= 0 || slash == path.size() - 1) return path;
    // Only a successful save moves the folder where the next dialog opens: "/data/run/a.png" has
    // its last slash at 9, so the folder becomes "/data/run" and "a.png" is returned.
    g_mw->setWorkDir(path.left(slash));
    return path.mid(slash + 1);
}
