/*
 * Builds the About window in one of two modes chosen at construction. As a splash it is a
 * frameless splash-screen window with a loading text in its status label and a border drawn by the
 * style sheet. Otherwise it is an ordinary dialog with a close button, and a mouse press anywhere
 * in it also closes it. Either way, StatusLabel gives access to the status label so its text can
 * be changed.
 */
#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(bool splash, QWidget *parent)
    : QDialog(parent, splash ? Qt::SplashScreen | Qt::FramelessWindowHint : Qt::Dialog)
    , m_splash(splash)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    auto *title = new QLabel(QStringLiteral("Vaticinatorix"), this);
    QFont titleFont(QStringLiteral("Times New Roman"), 28, QFont::Bold);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("Гадание на картах Таро и самоучитель.\n"
                                           "Колоды и расклады подключаются из архивов."),
                            this);
    text->setAlignment(Qt::AlignCenter);
    m_status = new QLabel(splash ? QStringLiteral("Загрузка программы ...") : QString(), this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addWidget(m_status);
    if (!splash) {
        auto *buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::AcceptRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
    } else {
        setStyleSheet(QStringLiteral("AboutDialog { border: 1px solid #404040; }"));
    }
    // Each dimension is fixed at the larger of the layout's hint and 380×200, so a short text
    // still gets at least that window size.
    setFixedSize(sizeHint().expandedTo(QSize(380, 200)));
}

void AboutDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_splash)
        accept();
    // The press still reaches QDialog after accept, in both modes.
    QDialog::mousePressEvent(event);
}
