/*
 * Builds the bar from a static table: each row becomes a checkable ZxAction in one exclusive
 * group, while the scale bar, calibration, layer, delete and export actions are plain ones outside
 * it. Triggers and box changes are passed on as signals, some directly and some through a slot
 * that adds the tool type or flips the layer switch. The constructor fills the group and the boxes
 * before it places and connects them, so filling them emits nothing to the outside. Several
 * methods take the group's first action to be the select tool, which ties them to the order of the
 * table.
 */
#include "measure/measure_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <algorithm>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/calibration_units.h"
#include "measure/zx_action.h"

namespace {

// The ":/" prefix reads from the Qt resources compiled into the program, so a new icon has to be
// added there too.
QIcon measureIcon(const char* name) {
    return QIcon(QStringLiteral(":/images/measure/") + QLatin1String(name));
}

// One choice in a tool's drop-down. In the table, the first choice has the same type as the tool
// itself.
struct SubTool {
    eActType type;
    const char* icon;
};

// One tool of the bar: a plain tool when `subTools` is empty.
struct ToolSpec {
    eActType type;
    const char* icon;
    // Key looked up in g_ml; the result serves as both text and tooltip.
    const char* tipId;
    QList<SubTool> subTools;
};

// In the order of the bar.
const QList<ToolSpec>& toolSpecs() {
    // Built on the first call and shared afterwards. The select row has to stay first:
    // setSelectMode, selectToolChecked and the separators in the constructor go by position.
    static const QList<ToolSpec> specs = {
        {ActSelect, "select.svg", "ids_toolbarselect", {}},
        {ActPoint, "point.svg", "ids_point", {}},
        {ActArrow, "arrow.svg", "ids_arrow", {}},
        {ActAngle,
         "angle.svg",
         "ids_angle",
         {{ActAngle, "angle1.svg"}, {ActAngle4Pt, "angle2.svg"}}},
        {ActArbLine,
         "arbline.svg",
         "ids_line",
         {{ActArbLine, "arbline.svg"}, {ActHLine, "hline.svg"}, {ActVLine, "vline.svg"}}},
        {ActParallel,
         "parallel.svg",
         "ids_parallel",
         {{ActParallel, "parallel.svg"}, {ActTwoParallels, "twoParallel.svg"}}},
        {ActVertical,
         "vtline.svg",
         "ids_vertical",
         {{ActVertical, "vtline2.svg"}, {ActVertical4Pt, "vtline1.svg"}}},
        {ActArc, "arc.svg", "ids_arc", {}},
        {ActCurve, "curve.svg", "ids_curve", {}},
        {ActRect, "rectangle.svg", "ids_rect", {}},
        {ActEllipse, "ellipse.svg", "ids_ellipse", {}},
        {ActCircle,
         "circle.svg",
         "ids_circle",
         {{ActCircle, "circle1.svg"},
          {ActCircle2Pt, "circle2.svg"},
          {ActCircle3Pt, "circle3.svg"}}},
        {ActTwoCircles,
         "twoCircles.svg",
         "ids_twocircles",
         {{ActTwoCircles, "twoCircles1.svg"}, {ActTwoCircles3Pt, "twoCircles2.svg"}}},
        {ActAnnulus, "annulus.svg", "ids_annulus", {}},
        {ActPolygon, "polygon.svg", "ids_polygon", {}},
        {ActText, "text.svg", "ids_text", {}},
    };
    return specs;
}

const char kLayerMode[] = "Layer Mode";
const char kBurnMode[] = "Burn Mode";

// The lower bound is applied first, so an empty box ends at -1, Qt's "no selection". With three
// entries, 7 becomes 2 and -4 becomes 0.
void setClampedIndex(QComboBox* box, int index) {
    index = std::max(index, 0);
    index = std::min(index, box->count() - 1);
    box->setCurrentIndex(index);
}

}  // namespace

ZxMeasureBar::ZxMeasureBar(QWidget* parent)
    : QToolBar(parent),
      m_tools(new QActionGroup(this)),
      m_unitBox(new QComboBox),
      m_magnifyBox(new QComboBox) {
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    setIconSize(QSize(TOOLBARSIZE, TOOLBARSIZE));
    // Checking one tool unchecks the previous one, which setSelectMode relies on.
    m_tools->setExclusive(true);
    // Has to run before the loop below that puts the group's actions on the bar.
    addTools();

    m_scaleBarAction = plainAction("scalebar.svg", g_ml->value("ids_scalebar"));
    m_calibrationAction = plainAction("calibration.svg", g_ml->value("ids_calibrate"));
    // Icon and text match m_withLayer's initial true, so showLayerState isn't needed here.
    m_layerAction = plainAction("layernorm.svg", QString::fromLatin1(kLayerMode));
    // Not placed on the bar below; it is reached through deleteAllAction(), and its trigger still
    // leaves as deleteAllClicked.
    m_deleteAllAction = plainAction("delete.svg", g_ml->value("IDD_LAYER_DELETE.tl"));
    m_deleteAllAction->setEnabled(false);
    m_exportAction = plainAction("export.svg", g_ml->value("ids_exportcsv"));
    m_exportAction->setEnabled(false);

    m_unitBox->setToolTip(g_ml->value("ids_unit"));
    // Pixels are entry 0, so the units from lengthUnitTexts start at index 1.
    m_unitBox->addItem(g_ml->value("ids_pixel"));
    m_unitBox->addItems(lengthUnitTexts(QString()));
    m_magnifyBox->setToolTip(g_ml->value("ids_beilv"));
    m_magnifyBox->addItem(QStringLiteral("NA"));
    m_magnifyBox->setFixedWidth(DpiScale(90));

    // The bar takes ownership of both boxes here; they were created without a parent.
    addWidget(m_unitBox);
    addWidget(m_magnifyBox);
    const QList<QAction*> tools = m_tools->actions();
    for (int i = 0; i < tools.size(); ++i) {
        if (i < 2) addSeparator();  // before select and before point
        addAction(tools[i]);
    }
    addAction(m_scaleBarAction);
    addSeparator();
    addAction(m_calibrationAction);
    addSeparator();
    addAction(m_layerAction);
    addAction(m_exportAction);
    addSeparator();

    // Connected only now, after the boxes have their entries, because adding the first entry to an
    // empty box already changes its index.
    connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxMeasureBar::curUnitChanged);
    connect(m_magnifyBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxMeasureBar::curMagnifyChanged);
    connect(m_layerAction, &QAction::triggered, this, &ZxMeasureBar::onLayerClicked);
    connect(m_tools, &QActionGroup::triggered, this, &ZxMeasureBar::onActionClicked);
    connect(m_scaleBarAction, &QAction::triggered, this, &ZxMeasureBar::scaleBarClicked);
    connect(m_deleteAllAction, &QAction::triggered, this, &ZxMeasureBar::deleteAllClicked);
    connect(m_calibrationAction, &QAction::triggered, this, &ZxMeasureBar::calibrationClicked);
    connect(m_exportAction, &QAction::triggered, this, &ZxMeasureBar::exportClicked);
    // Disables the bar as a whole. enableBtn and setEnable act on the single actions and boxes and
    // don't lift this; that takes setEnabled(true) on the bar itself.
    setEnabled(false);
}

ZxMeasureBar::~ZxMeasureBar() = default;

// Turns each table row into an action, in table order, which is also the order m_tools->actions()
// returns.
void ZxMeasureBar::addTools() {
    for (const ToolSpec& spec : toolSpecs()) {
        ZxAction* action;
        if (spec.subTools.isEmpty()) {
            action = new ZxAction(spec.type, nullptr);
        } else {
            // Parallel lists: the icon at a position belongs to the type at the same position.
            QList<eActType> types;
            QList<QIcon> icons;
            for (const SubTool& sub : spec.subTools) {
                types << sub.type;
                icons << measureIcon(sub.icon);
            }
            action = new ZxAction(spec.type, types, icons, nullptr);
        }
        // The group owns its tools, and lives as long as the bar.
        action->setParent(m_tools);
        action->setIcon(measureIcon(spec.icon));
        action->setText(g_ml->value(spec.tipId));
        action->setToolTip(g_ml->value(spec.tipId));
        action->setCheckable(true);
        m_tools->addAction(action);
    }
}

// The bar is the parent and deletes the action; being outside m_tools, it is neither checkable nor
// part of the exclusive choice.
QAction* ZxMeasureBar::plainAction(const char* icon, const QString& text) {
    return new QAction(measureIcon(icon), text, this);
}

QList<ZxAction*> ZxMeasureBar::tools() const {
    QList<ZxAction*> list;
    // The unchecked cast holds because addTools is the only place that fills the group, and it
    // adds nothing but ZxAction objects.
    for (QAction* action : m_tools->actions()) list << static_cast<ZxAction*>(action);
    return list;
}

// Reads the type from the action at the moment of the click, not from the table.
void ZxMeasureBar::onActionClicked(QAction* action) {
    if (auto* tool = qobject_cast<ZxAction*>(action)) emit clicked(tool->m_actType);
}

// The switch is flipped before the signal goes out, so listeners get the new state and withLayer()
// already agrees with it.
void ZxMeasureBar::onLayerClicked() {
    m_withLayer = !m_withLayer;
    showLayerState();
    emit saveWithLayer(m_withLayer);
}

void ZxMeasureBar::setWithLayer(const bool& withLayer) {
    m_withLayer = withLayer;
    showLayerState();
}

void ZxMeasureBar::showLayerState() {
    m_layerAction->setIcon(measureIcon(m_withLayer ? "layernorm.svg" : "layerburn.svg"));
    m_layerAction->setToolTip(QString::fromLatin1(m_withLayer ? kLayerMode : kBurnMode));
}

// Once connected, this reaches listeners of curMagnifyChanged: clearing reports -1, and adding
// "NA" to the empty box reports 0.
void ZxMeasureBar::resetMagnifyItem() {
    m_magnifyBox->clear();
    m_magnifyBox->addItem(QStringLiteral("NA"));
}

void ZxMeasureBar::addCalibrations(const QList<Calibration>& list) {
    // Read before the reset, which loses it. What is kept is the position, not the magnification,
    // so a list in another order selects another calibration.
    const int remembered = std::max(m_magnifyBox->currentIndex(), 0);
    resetMagnifyItem();
    for (const Calibration& calibration : list) {
        m_magnifyBox->addItem(calibration.magnification);
        // The index climbs as entries arrive. With 2 remembered and three calibrations it goes to
        // 1, then 2, and stays there, and each change is signalled. With 5 remembered and two
        // calibrations it ends at 2, the last entry; an empty list leaves "NA".
        m_magnifyBox->setCurrentIndex(std::min(remembered, m_magnifyBox->count() - 1));
    }
}

void ZxMeasureBar::setMagnifyIndex(const int& index) {
    setClampedIndex(m_magnifyBox, index);
}

void ZxMeasureBar::setUnitIndex(const int& index) {
    setClampedIndex(m_unitBox, index);
}

int ZxMeasureBar::magnifyIndex() const {
    return m_magnifyBox->currentIndex();
}

int ZxMeasureBar::unitIndex() const {
    return m_unitBox->currentIndex();
}

// Leaves the export, delete and layer actions alone; setEnable handles those.
void ZxMeasureBar::enableBtn(bool enable) {
    for (QAction* action : m_tools->actions()) action->setEnabled(enable);
    m_scaleBarAction->setEnabled(enable);
    m_calibrationAction->setEnabled(enable);
    m_unitBox->setEnabled(enable);
    m_magnifyBox->setEnabled(enable);
}

void ZxMeasureBar::setEnable(bool enable) {
    m_exportAction->setEnabled(enable);
    m_deleteAllAction->setEnabled(enable);
    m_layerAction->setEnabled(enable);
}

void ZxMeasureBar::setSelectMode() {
    // Checking emits no trigger, so no clicked either.
    m_tools->actions().first()->setChecked(true);
}

bool ZxMeasureBar::toolsEnabled() const {
    // enableBtn switches all the tools together, so the first one answers for the rest.
    return m_tools->actions().first()->isEnabled();
}

bool ZxMeasureBar::listActionsEnabled() const {
    // Export answers for the three actions of setEnable. Before its first call they differ: the
    // layer action starts enabled, the other two disabled.
    return m_exportAction->isEnabled();
}

bool ZxMeasureBar::selectToolChecked() const {
    return m_tools->actions().first()->isChecked();
}
