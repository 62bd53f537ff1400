#pragma once
// Shared pieces of the fuzz programs: an application object for fonts and pictures, a
// silent message sink, and a scratch folder where each input becomes the file a reader
// opens.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

class QGuiApplication;

namespace vxfuzz {

// Once per process: QGuiApplication (offscreen), the silent sink, the scratch folder.
void Init();

// A program whose reader draws on widgets makes its own application object (a
// QApplication); set from a static initializer, before Init runs.
using ApplicationFactory = QGuiApplication *(*)(int &argc, char **argv);
ApplicationFactory &MakeApplication();
// Work done once before the first input, outside the time limit of an input (opening a
// deck, say); set from a static initializer.
using StartUp = void (*)();
StartUp &BeforeFirstInput();

// Scratch folder of this process (on /dev/shm when it exists, so writes stay in memory).
QString Scratch();

// The input as bytes.
QByteArray InputBytes(const std::uint8_t *data, std::size_t size);

// Writes the input to Scratch()/name and returns its path.
QString WriteInput(const QString &name, const std::uint8_t *data, std::size_t size);
QString WriteInput(const QString &name, const QByteArray &data);

// Runs a reader. The project's own error ("Index Out Of Bounds" and the like) is the
// sound end of a damaged file; any other exception escapes and is reported as a finding.
void Guarded(const std::function<void()> &reader);

// A small generic description file ("Cards/Info.dat" of the scratch folder) with the seven
// sections of all 78 cards, written once: the trusted file of the installation that fills
// every text a deck leaves empty.
QString GenericInfoPath();

// Messages shown since Init (the sink records nothing else).
int MessageCount();

// A property the reader must keep even for hostile input; aborts (a finding) otherwise.
#define VXFUZZ_CHECK(cond)                                                                         \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "VXFUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace vxfuzz
