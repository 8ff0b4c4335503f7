/*
 * Shows an icon beside a text at a fixed width; hideIcon swaps the kept icon for an empty one and
 * back, leaving the text.
 */
#include "panels/tool_button.h"

namespace {

// Wide enough for every title; not scaled.
constexpr int kTitleWidth = 300;

}  // namespace

ZxToolButton::ZxToolButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QToolButton(parent), m_icon(icon) {
    setFixedWidth(kTitleWidth);
    setIcon(icon);
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setEnabled(false);
}

void ZxToolButton::hideIcon(bool hide) {
    setIcon(hide ? QIcon() : m_icon);
}
