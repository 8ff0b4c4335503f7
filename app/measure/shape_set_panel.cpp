#include "measure/shape_set_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxShapeSetPanel::ZxShapeSetPanel(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget) {
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels(
        {g_ml->value("ids_type"), g_ml->value("ids_linewidth"), g_ml->value("ids_linestyle")});
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setRootIsDecorated(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(g_ml->value("IDD_PROP.set")));
    layout->addWidget(m_tree);
}

void ZxShapeSetPanel::setProps(const QList<tagShapeProperty>& props) {
    m_props = props;
    m_tree->clear();
    for (const tagShapeProperty& prop : m_props) {
        auto* item = new QTreeWidgetItem(m_tree);
        QPixmap swatch(12, 12);
        swatch.fill(prop.color.isValid() ? prop.color : QColor(Qt::transparent));
        item->setIcon(0, QIcon(swatch));
        item->setText(0, QString::number(prop.type));
        item->setText(1, QString::number(prop.penWidth));
        item->setText(2, QString::number(prop.penStyle));
    }
}
