/*
 * Provides one information window for the whole process. Instance creates it on first use and
 * centres it on the primary screen. g_info is a QPointer, so it turns null when the window is
 * destroyed, and the next call builds a new one. Existing returns the window without creating it.
 * ShowRtf replaces the content, scrolls to the top and shows and raises the window.
 */
#include "SpreadInfoView.h"

#include "CloseOnEscape.h"
#include "RtfReader.h"
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QPointer<SpreadInfoView> g_info;

} // namespace

SpreadInfoView::SpreadInfoView(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormRaskladInfo"));
    setWindowTitle(QStringLiteral("Информация"));
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("RichEdit1"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 480);
    vtx::FitToAvailableScreen(this);
    CloseOnEscape(this);
}

SpreadInfoView &SpreadInfoView::Instance()
{
    if (!g_info) {
        // Created with no parent, so it is a window of its own and is not destroyed with the main
        // window.
        g_info = new SpreadInfoView;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            g_info->move(screen->availableGeometry().center() - g_info->rect().center());
    }
    return *g_info;
}

SpreadInfoView *SpreadInfoView::Existing()
{
    return g_info.data();
}

void SpreadInfoView::ShowRtf(const QString &rtf)
{
    m_text->clear();
    vtx::RtfToDocument(rtf, *m_text->document());
    // Puts the cursor at the start, so a long text is shown from its first line.
    m_text->moveCursor(QTextCursor::Start);
    show();
    raise();
}
