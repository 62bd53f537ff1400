/*
 * Shows a separate sketch window whose picture comes from a renderer callback set by the caller.
 * Each time the window is shown, and on every resize while it is visible, Render asks the renderer
 * for an image the size of the label and displays it. SetRenderer must therefore come before
 * ShowSketchWindow; without a renderer the label keeps whatever it showed last.
 */
#include "UnitPreview.h"

#include "EditorUi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vxeditor {

TFormPreview::TFormPreview(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(900, 640);
    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setAlignment(Qt::AlignCenter);
    cxImage1->setMinimumSize(1, 1);
    // The Ignored policy makes the layout disregard the pixmap's size hint, so the window can
    // still shrink after a large picture has been shown.
    cxImage1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(ok);
    panel->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(cxImage1, 1);
    layout->addLayout(panel);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

void TFormPreview::SetRenderer(Renderer renderer)
{
    m_renderer = std::move(renderer);
}

QSize TFormPreview::ImageSize() const
{
    return cxImage1->size();
}

void TFormPreview::ShowSketchWindow()
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Activating the layout first gives the label its real size before Render reads it for the
    // first picture.
    layout()->activate();
    Render();
    show();
    raise();
    activateWindow();
}

void TFormPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        Render();
}

void TFormPreview::Render()
{
    if (!m_renderer)
        return;
    Guarded([this] {
        m_picture = m_renderer(cxImage1->size());
        cxImage1->setPixmap(QPixmap::fromImage(m_picture));
    });
}

} // namespace vxeditor
