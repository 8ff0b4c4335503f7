// The measurement environment for the fuzz target: uncalibrated, no view,
// no texts, no messages (the program's own answers through its main window).
#include "measure/shapes/measure_env.h"
#include "measure/shapes/measure_vocabulary.h"

namespace {

// Supplies the environment measureEnv() hands out: the one installed in g_env or, when that is
// null, a shared fallback with resolution 0 and no view scale. Installing, clearing and exchanging
// all work on that one pointer, which owns nothing, so an installed object must stay alive until
// it is cleared or replaced.
class FuzzEnv : public MeasureEnv {
  public:
    double getResolution() const override { return 0; }
    eUnit getUnit() const override { return UnitPx; }
    tagShapeProperty shapeProperty(int type) const override { return unstoredShapeProperty(type); }
    std::optional<double> viewScale() const override { return std::nullopt; }
    QString measureText(const char*) const override { return QString(); }
    unsigned showMeasureMessage(const QString&, unsigned, unsigned) override { return 0; }
};

MeasureEnv* g_env = nullptr;

MeasureEnv& plain() {
    static FuzzEnv env;
    return env;
}

}  // namespace

MeasureEnv& measureEnv() {
    return g_env ? *g_env : plain();
}
void setMeasureEnv(MeasureEnv* env) {
    g_env = env;
}
// The comparison keeps an environment that has already been replaced from removing its successor.
void clearMeasureEnv(const MeasureEnv* env) {
    if (g_env == env) g_env = nullptr;
}
MeasureEnv* exchangeMeasureEnv(MeasureEnv* env) {
    MeasureEnv* previous = g_env;
    g_env = env;
    return previous;
}
// m_outer has to be initialised before the exchange, since afterwards measureEnv() would return
// this very object; members initialise in declaration order, whatever the order here.
ScopedViewScale::ScopedViewScale(double scale)
    : m_outer(measureEnv()), m_previous(exchangeMeasureEnv(this)), m_scale(scale) {}
ScopedViewScale::~ScopedViewScale() {
    if (g_env == this) g_env = m_previous;
}
QColor crossHairColor() {
    return QColor(QLatin1String("cyan"));
}
tagShapeProperty unstoredShapeProperty(int type) {
    tagShapeProperty pen;
    pen.type = type;
    pen.color = getDefColor(static_cast<eShapeType>(type));
    return pen;
}
