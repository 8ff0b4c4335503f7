/*
 * Builds the translated button row; its parts start without a parent, so the caller must add the
 * row to the dialog's layout to give them an owner.
 */
#include "common/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "common/build_constants.h"
#include "common/map_loader.h"

CancelOkRow makeCancelOkRow(QDialog& dialog) {
    CancelOkRow buttons{new QHBoxLayout, new QPushButton(g_ml->value("ids_cancel")),
                        new QPushButton(g_ml->value("ids_ok"))};
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.cancel);
    buttons.row->addWidget(buttons.ok);
    QObject::connect(buttons.cancel, &QPushButton::released, &dialog, &QDialog::reject);
    return buttons;
}
