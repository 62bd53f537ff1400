#pragma once
// A data folder seeded with the demo content and a clean settings store for each window
// test, and helpers that drive the table with the mouse.

#include "CardPickerDialog.h"
#include "ContentSeed.h"
#include "MainWindow.h"
#include "PaintBox.h"
#include "ProgramHooks.h"
#include "ProgramSettings.h"
#include "vtxUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace apptest {

inline QSettings Store()
{
    return QSettings(QStringLiteral("NoxGroup"), QStringLiteral("Vaticinatorix"));
}

class DataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("VATICINATORIX_HOME");
        qputenv("VATICINATORIX_HOME", m_home.path().toUtf8());
        // ctest runs test processes side by side: each test has a store of its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        Store().clear();
        CurrentSettings() = ProgramSettings();
        const QString content = vtxcontent::FindContentFolder();
        ASSERT_FALSE(content.isEmpty()) << "the demo content is not built";
        ASSERT_TRUE(vtxcontent::CopyContent(content, m_home.path(), nullptr));
        CardPickerDialog::Runner = nullptr;
    }

    void TearDown() override
    {
        m_window.reset();
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->close();
        CardPickerDialog::Runner = nullptr;
        Store().clear();
        qputenv("VATICINATORIX_HOME", m_oldHome);
    }

    QString Home() const { return m_home.path(); }
    QString PathOf(const QString &relative) const { return vtx::ResolvePath(Home(), relative); }

    // Loads the settings as the program does at start, then creates and shows the window.
    MainWindow &Start()
    {
        CurrentSettings() = ProgramSettings::Read();
        m_window = std::make_unique<MainWindow>();
        m_window->PileSleepTime = 0;
        m_window->resize(1400, 900);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::processEvents();
        return *m_window;
    }
    void Stop() { m_window.reset(); }

    MainWindow &Window() { return *m_window; }
    QWidget *Surface() { return &m_window->Surface(); }

    // A point on the pile over pile position p.
    QPoint PilePoint(int p)
    {
        const int x = MainWindow::kLeftDraw + 5;
        for (int y = MainWindow::kTopDraw; y < 2000; ++y)
            if (m_window->PilePositionAt(x, y) == p)
                return QPoint(x, y);
        ADD_FAILURE() << "no pile position " << p;
        return {};
    }

    void Trigger(const char *action)
    {
        QAction *a = m_window->Action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // Press on the pile, carry to target, release.
    void Carry(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Surface(), button, {}, from);
        QTest::mouseMove(Surface(), (from + to) / 2);
        QTest::mouseMove(Surface(), to);
        QTest::mouseRelease(Surface(), button, {}, to);
    }

    vtx::RecordingSink m_sink;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QByteArray m_oldHome;
    std::unique_ptr<MainWindow> m_window;
};

// The program's own hooks behind the window's commands; its file dialogs answer m_nextFile
// and keep what they were asked.
class ProgramFolder : public DataFolder
{
protected:
    void SetUp() override
    {
        DataFolder::SetUp();
        MainWindow::HookFactory = vtxapp::ProgramHooks;
        m_savedOpener = vtxapp::FileDialogOpener;
        vtxapp::FileDialogOpener = [this](QWidget *, const vtxapp::FileDialogRequest &request) {
            m_requests.push_back(request);
            return m_nextFile;
        };
    }
    void TearDown() override
    {
        DataFolder::TearDown();
        MainWindow::HookFactory = nullptr;
        vtxapp::FileDialogOpener = m_savedOpener;
    }

    QString m_nextFile;
    std::vector<vtxapp::FileDialogRequest> m_requests;

private:
    std::function<QString(QWidget *, const vtxapp::FileDialogRequest &)> m_savedOpener;
};

} // namespace apptest
