/*
 * Gathers what the editor's windows share: message boxes that implement the vtx message sink, and
 * a swappable pair of file dialogs kept in one static object. It also converts between the CR LF
 * texts the program stores and the LF text of text boxes. Guarded hands handlers to
 * vtx::RunShowingErrors.
 */
#include "EditorUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace vxeditor {

namespace {

QString OpenWithDialog(QWidget *parent, const QString &fileName, const QString &filter)
{
    // The dialog opens in the folder of fileName and preselects it only when it names an existing
    // file; ExistingFile mode accepts no name that does not exist.
    QFileDialog dialog(parent, QString(), QFileInfo(fileName).path(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (QFileInfo(fileName).isFile())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString SaveWithDialog(QWidget *parent, const QString &fileName, const QString &filter,
                       const QString &suffix)
{
    QFileDialog dialog(parent, QString(), QFileInfo(fileName).path(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // Any name with a file part is preselected, whether it exists or not, since saving may create
    // it.
    if (!QFileInfo(fileName).fileName().isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Guarded(const std::function<void()> &handler)
{
    vtx::RunShowingErrors(handler);
}

void EditorMessageSink::Show(vtx::MessageKind kind, const QString &caption, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == vtx::MessageKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == vtx::MessageKind::Warning)
        icon = QMessageBox::Warning;
    // Kinds other than Error and Warning get the information icon. The active window parents the
    // box so it stays over the window being worked in.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

vtx::Answer EditorMessageSink::Ask(const QString &caption, const QString &text, bool withCancel)
{
    const bool warning = caption == QString::fromUtf8(vtx::kCaptionWarning);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, caption, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton *cancel =
        withCancel ? box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole) : nullptr;
    // Warnings default to No, so Enter alone does not confirm them.
    box.setDefaultButton(warning ? no : yes);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return vtx::Answer::Yes;
    if (box.clickedButton() == no)
        return vtx::Answer::No;
    // Any ending that clicked neither Yes nor No, such as Escape or closing the box, counts as
    // Cancel when one is offered and as No otherwise.
    return withCancel ? vtx::Answer::Cancel : vtx::Answer::No;
}

FileDialogOpeners &CurrentFileDialogs()
{
    // Built on the first call and handed out by reference, so a test can assign its own dialogs;
    // ResetFileDialogs assigns the same pair back.
    static FileDialogOpeners dialogs{OpenWithDialog, SaveWithDialog};
    return dialogs;
}

void ResetFileDialogs()
{
    CurrentFileDialogs() = FileDialogOpeners{OpenWithDialog, SaveWithDialog};
}

QString ToMemoText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

QString FromMemoText(const QString &text)
{
    QString result = text;
    // Turning CR LF into LF first keeps existing pairs from becoming CR CR LF: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc". A lone CR is kept as it is.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result;
}

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/vxeditor/vxeditor.svg"));
}

} // namespace vxeditor
