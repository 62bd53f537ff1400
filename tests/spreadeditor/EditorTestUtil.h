#pragma once
// The spread editor's windows against a temporary data folder and a clean settings group;
// message boxes answered by a recording sink, file dialogs by the test.

#include "EditorUi.h"
#include "Spread.h"
#include "SpreadEditorWindow.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace editortest {

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VATICINATORIX_HOME", home.path().toLocal8Bit());
        // ctest runs each test in a process of its own, side by side; each keeps its settings
        // apart (settings paths are fixed at the first use in a process).
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ClearSettings();
        vxeditor::CurrentFileDialogs().Open = [this](QWidget *, const QString &,
                                                     const QString &filter) {
            openFilters.append(filter);
            return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
        };
        vxeditor::CurrentFileDialogs().Save = [this](QWidget *, const QString &proposal,
                                                     const QString &, const QString &) {
            saveProposals.append(proposal);
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        };
    }

    void TearDown() override
    {
        vxeditor::ResetFileDialogs();
        ClearSettings();
    }

    static void ClearSettings()
    {
        QSettings settings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
        settings.remove(QLatin1String(vxeditor::kSettingsGroup));
        settings.sync();
    }

    QString Path(const QString &name) const { return home.filePath(name); }

    QTemporaryDir home;
    vtx::RecordingSink sink;
    QStringList openAnswers;
    QStringList saveAnswers;
    QStringList openFilters;
    QStringList saveProposals;
};

inline QAction *Action(QWidget *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Acts on the next modal dialog of type T once it is shown (inside its exec()).
template <class T> void OnModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && ++*ticks < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog)
            return;
        // Laid out and shown before the test clicks into it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        act(dialog);
    });
    timer->start();
}

// Types text with key events, Cyrillic included; "\n" presses Return.
inline void Type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The middle of the card of grid cell (col, row) is covered by four cells; this point is in
// the half cell that belongs to (col, row) alone.
inline QPoint CellPoint(const vtx::Spread &spread, int col, int row)
{
    return QPoint(col * (spread.Width / 2) + spread.Width / 4,
                  row * (spread.Height / 2) + spread.Height / 4);
}

// The first empty cell of the grid.
inline QPoint EmptyCell(const vtx::Spread &spread)
{
    for (int col = 0; col < spread.CountX; ++col)
        for (int row = 0; row < spread.CountY; ++row)
            if (spread.Cells[col][row]->Kind == vtx::SpreadCell::kEmpty)
                return QPoint(col, row);
    return QPoint(-1, -1);
}

inline void ClickCell(vxeditor::SpreadEditorWindow &window, int col, int row)
{
    const QPoint point = CellPoint(window.EditedSpread(), col, row);
    QTest::mouseMove(window.GridWidget(), point);
    QTest::mouseClick(window.GridWidget(), Qt::LeftButton, {}, point);
}

} // namespace editortest
