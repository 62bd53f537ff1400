/*
 * Puts the model's messages and questions on screen as QMessageBox dialogs over the currently
 * active window, which may be null. Command guarding is handed to vtx::RunShowingErrors.
 */
#include "AppMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace vtxapp {
namespace {

QWidget *BoxParent()
{
    return QApplication::activeWindow();
}

} // namespace

void MessageBoxSink::Show(vtx::MessageKind kind, const QString &caption, const QString &text)
{
    // Error and Warning get their own icons; every other kind is shown as information.
    switch (kind) {
    case vtx::MessageKind::Error:
        QMessageBox::critical(BoxParent(), caption, text);
        break;
    case vtx::MessageKind::Warning:
        QMessageBox::warning(BoxParent(), caption, text);
        break;
    default:
        QMessageBox::information(BoxParent(), caption, text);
        break;
    }
}

vtx::Answer MessageBoxSink::Ask(const QString &caption, const QString &text, bool withCancel)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, BoxParent());
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton *cancel = nullptr;
    if (withCancel)
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes)
        return vtx::Answer::Yes;
    // Any outcome other than Yes or No, including a null clicked button, gives No when no Cancel
    // button was added and Cancel otherwise.
    if (box.clickedButton() == no || !cancel)
        return vtx::Answer::No;
    return vtx::Answer::Cancel;
}

bool Guarded(const std::function<void()> &work)
{
    return vtx::RunShowingErrors(work);
}

} // namespace vtxapp
