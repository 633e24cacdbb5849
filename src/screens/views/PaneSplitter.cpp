#include "PaneSplitter.h"

#include "screens/gui/TGuiSystem.h"
#include "util/VaqExceptionGuard.h"

#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int cHandleWidth = 44;

// The handle with the toggle button in its middle; the rest of it drags.
class ToggleHandle : public QSplitterHandle
{
public:
    ToggleHandle(Qt::Orientation orientation, QSplitter *parent) : QSplitterHandle(orientation, parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 0, 2, 0);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btnPaneToggle"));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(cHandleWidth - 4, 80);
        button->setIconSize(QSize(32, 32));
        layout->addWidget(button, 0, Qt::AlignCenter);
    }

    QToolButton *button = nullptr;
};

} // namespace

PaneSplitter::PaneSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(cHandleWidth);
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        vaqGuard(QStringLiteral("PaneSplitter.splitterMoved"), [this] { paneResized(); });
    });
}

void PaneSplitter::setPanes(QWidget *left, QWidget *right)
{
    addWidget(left);
    addWidget(right);
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    setCollapsible(0, false);
    setCollapsible(1, true);
    auto *handle = static_cast<ToggleHandle *>(this->handle(1));
    m_toggle = handle->button;
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        vaqGuard(QStringLiteral("PaneSplitter.toggle"), [this] { isPaneOpen() ? closePane() : openPane(); });
    });
    setSizes({1, 0});
    updateToggle();
}

QSplitterHandle *PaneSplitter::createHandle()
{
    return new ToggleHandle(orientation(), this);
}

bool PaneSplitter::isPaneOpen() const
{
    return count() == 2 && sizes().value(1) > 0;
}

void PaneSplitter::openPane()
{
    if (count() != 2 || isPaneOpen())
        return;
    const int total = sizes().value(0) + sizes().value(1);
    const int width = m_openWidth > 0 ? std::min(m_openWidth, total * 3 / 4) : total / 3;
    setSizes({total - width, width});
    paneResized();
}

void PaneSplitter::closePane()
{
    if (count() != 2)
        return;
    if (isPaneOpen())
        m_openWidth = sizes().value(1);
    setSizes({sizes().value(0) + sizes().value(1), 0});
    paneResized();
}

void PaneSplitter::paneResized()
{
    const bool open = isPaneOpen();
    const bool opened = open && !m_open;
    m_open = open;
    if (open)
        m_openWidth = sizes().value(1);
    updateToggle();
    if (opened)
        if (const auto handler = OnAfterOpen)
            handler();
}

void PaneSplitter::updateToggle()
{
    if (!m_toggle)
        return;
    // Points where the handle goes: left to open the pane, right to close it.
    const int image = isPaneOpen() ? 1 : 0;
    if (GuiSystem())
        m_toggle->setIcon(GuiSystem()->Img32.icon(image));
    else
        m_toggle->setText(isPaneOpen() ? QStringLiteral("›") : QStringLiteral("‹"));
}
