/*
 * Base behaviour for views that override nothing: saving yields an empty name, and closing only
 * emits close() with the view's type.
 */
#include "shell/view.h"

ZxView::ZxView(QWidget* parent) : QWidget(parent) {}

QString ZxView::saveImage(bool /*withLayer*/) {
    return QString();
}

void ZxView::closeView(bool /*save*/) {
    emit close(type());
}

void ZxView::setInitSize(int /*width*/, int /*height*/) {}

void ZxView::updateScale(int /*percent*/) {}
