/*
 * Shows, in a separate top-level window, a picture made by a renderer the caller supplies.
 * SetRenderer stores the function. ShowSketchWindow renders at the label's current size and shows
 * the window without blocking. Each later resize renders again while the window is visible, and
 * the last picture is kept in m_picture.
 */
#include "SpreadSketchView.h"

#include "EditorUi.h"
#include "ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vxeditor {

SpreadSketchView::SpreadSketchView(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(900, 640);
    m_sketchLabel = new QLabel(this);
    m_sketchLabel->setObjectName(QStringLiteral("cxImage1"));
    m_sketchLabel->setAlignment(Qt::AlignCenter);
    m_sketchLabel->setMinimumSize(1, 1);
    // With the Ignored policy the pixmap cannot force the window to grow, so rendering at the
    // label's size never feeds back into a larger window.
    m_sketchLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(ok);
    panel->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(m_sketchLabel, 1);
    layout->addLayout(panel);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    vtx::FitToAvailableScreen(this);
}

void SpreadSketchView::SetRenderer(Renderer renderer)
{
    m_renderer = std::move(renderer);
}

QSize SpreadSketchView::ImageSize() const
{
    return m_sketchLabel->size();
}

void SpreadSketchView::ShowSketchWindow()
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The layout is activated first so the label has its final size before Render asks for a
    // picture of that size.
    layout()->activate();
    Render();
    show();
    raise();
    activateWindow();
}

void SpreadSketchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        Render();
}

void SpreadSketchView::Render()
{
    if (!m_renderer)
        return;
    Guarded([this] {
        m_picture = m_renderer(m_sketchLabel->size());
        m_sketchLabel->setPixmap(QPixmap::fromImage(m_picture));
    });
}

} // namespace vxeditor
