// Opening a deck from a deck folder or a deck file, and the back pictures made from it.
#include "Deck.h"

#include "CardPicture.h"
#include "DeckContainer.h"
#include "DeckTexts.h"
#include "JpegCodec.h"
#include "Lanczos.h"
#include "PictureHelpers.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

const char *const kMsgNoDeck = "Ни одна колода не была найдена. Пожалуйста, проинсталлируйте "
                               "полную версию программы ещё раз.";
const char *const kMsgNewDeck = "Это новая колода, хорошенько перетасуйте её.";
const char *const kMsgMissingCards =
    "Часть карт не была найдена. Пожалуйста, подключите эту колоду ещё раз.";
const char *const kBackCaption = "Рубашка карты";
const char *const kBlankText = "Пустая карта. Может быть использована вместо сигнификатора.";
// The widest pile back, in pile back heights.
constexpr int kMaxPileBackAspect = 4;

QScreen *PrimaryScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

// JPEG bytes as a lazily decoded picture; null when they are no JPEG or a size the deck
// may not hold, and then the first such reason is kept for the user.
vtx::CardPicture PictureOf(const QByteArray &jpeg, QString *refusal)
{
    vtx::CardPicture picture = vtx::CardPicture::FromJpeg(jpeg);
    if (picture.isNull() && refusal->isEmpty())
        *refusal = vtx::JpegRefusal(jpeg);
    return picture;
}

// A JPEG file as a lazily decoded picture; null when missing, unreadable or not a JPEG.
vtx::CardPicture ReadPictureFile(const QString &path, QString *refusal)
{
    QByteArray bytes;
    if (!QFileInfo(path).isFile() || !vtx::ReadWholeFile(path, bytes))
        return vtx::CardPicture();
    return PictureOf(bytes, refusal);
}

// The back as a decoded picture, or the placeholder when it cannot be had.
QImage BackOrPlaceholder(const vtx::CardPicture &back)
{
    if (!back.isNull()) {
        const QImage image = vtx::DecodeJpeg(back.Jpeg());
        if (!image.isNull())
            return image;
    }
    return Deck::PlaceholderPicture(QString::fromUtf8(kBackCaption));
}

QString GenericInfoPath()
{
    return vtx::ResolvePath(vtx::DataFolder(), QStringLiteral("Cards\\Info.dat"));
}

// Classic HLS on the 0..240 scale, integer arithmetic throughout.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int HueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Lightness and hue of a colour; saturation is not needed by Lighten.
void RgbToHl(int r, int g, int b, int *hue, int *lightness)
{
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    *lightness = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        *hue = kUndefinedHue;
        return;
    }
    const int span = cMax - cMin;
    const int rd = ((cMax - r) * (kHlsMax / 6) + span / 2) / span;
    const int gd = ((cMax - g) * (kHlsMax / 6) + span / 2) / span;
    const int bd = ((cMax - b) * (kHlsMax / 6) + span / 2) / span;
    int h;
    if (r == cMax)
        h = bd - gd;
    else if (g == cMax)
        h = kHlsMax / 3 + rd - bd;
    else
        h = kHlsMax * 2 / 3 + gd - rd;
    if (h < 0)
        h += kHlsMax;
    if (h > kHlsMax)
        h -= kHlsMax;
    *hue = h;
}

void HlsToRgb(int hue, int lightness, int saturation, int *r, int *g, int *b)
{
    if (saturation == 0) {
        *r = *g = *b = lightness * kRgbMax / kHlsMax;
        return;
    }
    int magic2;
    if (lightness <= kHlsMax / 2)
        magic2 = (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax;
    else
        magic2 = lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lightness - magic2;
    *r = (HueToRgb(magic1, magic2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    *g = (HueToRgb(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    *b = (HueToRgb(magic1, magic2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
}

} // namespace

// ---- Opening -----------------------------------------------------------------------------

bool Deck::OpenDeck(const QString &path, bool isDeckFile)
{
    return isDeckFile ? LoadDeckFile(path) : LoadDeckFolder(path);
}

bool Deck::BeginOpening(const QString &path, QString *folder, Deck &opened) const
{
    *folder = QFileInfo(path).absolutePath();
    // The generic texts are part of the installation: without them no deck can be opened.
    const QFileInfo generic(GenericInfoPath());
    if (!QFileInfo(*folder).isDir() || !generic.isFile() || !generic.isReadable()) {
        vtx::ShowError(QString::fromUtf8(kMsgNoDeck));
        return false;
    }
    opened.m_screenHeight = m_screenHeight;
    opened.m_workArea = m_workArea;
    // The progress events come from the deck being read; it is complete when it takes
    // the place of this one.
    opened.OnBeginLoadCard = OnBeginLoadCard;
    opened.OnLoadCard = OnLoadCard;
    return true;
}

void Deck::SetBackPictures(const QImage &fullBack)
{
    m_fullBack = fullBack;
    m_pileBack = MakePileBack(m_fullBack);
    m_scaledBack = QImage();
    m_tableBack = QImage();
}

const QImage &Deck::ScaledBack() const
{
    if (m_scaledBack.isNull() && !m_fullBack.isNull() && !m_pileBack.isNull())
        m_scaledBack = vtx::ResampleLanczos3(m_fullBack, m_pileBack.width(), m_pileBack.height());
    return m_scaledBack;
}

void Deck::MakeBlankCard(const vtx::CardPicture &blankPicture)
{
    const QString blankText = QString::fromUtf8(kBlankText);
    CardDescription blank;
    blank.Picture = blankPicture;
    blank.Back = m_pileBack;
    blank.Name = QString::fromUtf8(kBlankCardTitle);
    blank.Description = blank.TextNormal = blank.TextTurned = blank.Sense = blank.Addition =
        blankText;
    blank.Normal = true;
    m_blankCard = blank;
}

void Deck::FinishOpening(Deck &opened, const QString &stateFile)
{
    // Everything that can fail has been read: the open deck keeps its state, and the state
    // file of the new one is read only now, in case both are the same deck.
    SaveState();
    opened.m_deckFileName = stateFile;
    opened.LoadState();

    m_cards = opened.m_cards;
    m_pileCount = opened.m_pileCount;
    m_setAsideCount = opened.m_setAsideCount;
    m_deckFileName = opened.m_deckFileName;
    m_isNewDeck = opened.m_isNewDeck;
    m_deckType = opened.m_deckType;
    m_isDeckFile = opened.m_isDeckFile;
    m_strengthIsEight = opened.m_strengthIsEight;
    m_possibleTurned = opened.m_possibleTurned;
    m_hasOwnTexts = opened.m_hasOwnTexts;
    m_hasDescription = opened.m_hasDescription;
    m_hasTextNormal = opened.m_hasTextNormal;
    m_hasTextTurned = opened.m_hasTextTurned;
    m_hasSense = opened.m_hasSense;
    m_hasAddition = opened.m_hasAddition;
    m_deckName = opened.m_deckName;
    m_rightsNotice = opened.m_rightsNotice;
    m_suitNames = opened.m_suitNames;
    m_fullBack = opened.m_fullBack;
    m_pileBack = opened.m_pileBack;
    m_scaledBack = opened.m_scaledBack;
    m_tableBack = opened.m_tableBack;
    m_blankCard = opened.m_blankCard;
    m_cardWidth = opened.m_cardWidth;
    m_cardHeight = opened.m_cardHeight;
    // The reader's copy must not write the state file when it goes.
    opened.m_deckFileName = QStringLiteral("default.dll");

    if (OnEndLoadCard)
        OnEndLoadCard(*this, m_isNewDeck, m_deckType);
    if (m_isNewDeck && AnnounceNewDeck)
        vtx::ShowInformation(NewDeckMessage());
}

QString Deck::NewDeckMessage()
{
    return QString::fromUtf8(kMsgNewDeck);
}

bool Deck::LoadDeckFolder(const QString &path)
{
    QString folder;
    Deck opened;
    if (!BeginOpening(path, &folder, opened))
        return false;
    opened.ReadDeckFolder(folder);
    FinishOpening(opened, StateFileNameFor(path));
    return true;
}

void Deck::ReadDeckFolder(const QString &folder)
{
    QString refusal;
    const vtx::CardPicture backFile =
        ReadPictureFile(vtx::ResolvePath(folder, QStringLiteral("BackL.jpg")), &refusal);
    SetBackPictures(BackOrPlaceholder(backFile));
    if (OnBeginLoadCard)
        OnBeginLoadCard(*this, 0, kCardCount);

    QStringList fileNames;
    vtx::LoadFolderDeckTexts(*this, vtx::ResolvePath(folder, QStringLiteral("Info.dat")),
                             GenericInfoPath(), &fileNames);
    int major = 0;
    int minor = 0;
    bool complete = true;
    for (int n = 0; n < kCardCount; ++n) {
        CardDescription &info = m_cards[n].Info;
        info.Back = m_pileBack;
        const QString name = n < fileNames.size() ? fileNames[n].trimmed() : QString();
        // A file that is there but is no readable picture counts as missing, and so does a
        // name that leads out of the deck folder.
        info.Picture = !vtx::IsSafeRelativeName(name)
                           ? vtx::CardPicture()
                           : ReadPictureFile(vtx::ResolvePath(folder, name), &refusal);
        if (info.Picture.isNull()) {
            info.Picture = vtx::CardPicture::FromImage(PlaceholderPicture(info.Name));
            complete = false;
        } else if (IsMajorCard(n)) {
            ++major;
        } else {
            ++minor;
        }
        if (OnLoadCard)
            OnLoadCard(*this, n + 1, kCardCount);
    }

    bool missing = false;
    if (complete) {
        m_deckType = dtFull;
    } else if (major == kMajorCount && minor == 0) {
        m_deckType = dtMajor;
    } else if (major == 0 && minor == kCardCount - kMajorCount) {
        m_deckType = dtMinor;
    } else {
        m_deckType = dtFull;
        missing = true;
    }

    // The blank card: the deck's own, or the back made pale.
    vtx::CardPicture blank =
        ReadPictureFile(vtx::ResolvePath(folder, QStringLiteral("Blank2.jpg")), &refusal);
    QSize cardSize = blank.size();
    if (blank.isNull()) {
        blank = vtx::CardPicture::FromImage(Lighten(m_fullBack));
        cardSize = m_fullBack.size();
    }
    vtx::MarkCardHeadings(*this);
    MakeBlankCard(blank);
    SetCardSize(cardSize.width(), cardSize.height());
    if (!refusal.isEmpty())
        vtx::ShowError(refusal);
    if (missing)
        vtx::ShowError(QString::fromUtf8(kMsgMissingCards));
}

bool Deck::LoadDeckFile(const QString &path)
{
    QString folder;
    Deck opened;
    if (!BeginOpening(path, &folder, opened))
        return false;
    // The file is read and checked before anything of the open deck changes.
    vtx::DeckContainer io;
    if (!io.ReadDeckFile(path))
        return false;
    opened.ReadDeckFile(io);
    // A deck file whose name makes no other state file name keeps its state beside it.
    QString stateFile = StateFileNameFor(path);
    if (QFileInfo(stateFile) == QFileInfo(path))
        stateFile = path + QStringLiteral(".dat");
    FinishOpening(opened, stateFile);
    return true;
}

void Deck::ReadDeckFile(const vtx::DeckContainer &io)
{
    QString refusal;
    SetBackPictures(BackOrPlaceholder(PictureOf(io.BlockStream(vtx::kBlockBack), &refusal)));
    if (OnBeginLoadCard)
        OnBeginLoadCard(*this, 0, kCardCount);

    vtx::LoadDeckFileTexts(*this, io, GenericInfoPath());
    const int arcana = io.FileHeader().ArcanaCount();
    const int held = std::clamp(arcana, 0, kCardCount);
    for (int n = 0; n < kCardCount; ++n) {
        CardDescription &info = m_cards[n].Info;
        info.Back = m_pileBack;
        info.Picture = n < held ? PictureOf(io.BlockStream(vtx::kBlockFirstCard + n), &refusal)
                                : vtx::CardPicture();
        // Records the file does not hold are kept out of the pile by the window; they
        // still get a picture, so that nothing draws an empty card.
        if (info.Picture.isNull())
            info.Picture = vtx::CardPicture::FromImage(PlaceholderPicture(info.Name));
        if (OnLoadCard)
            OnLoadCard(*this, n + 1, kCardCount);
    }
    m_deckType = arcana == kMajorCount ? dtMajor : dtFull;

    vtx::CardPicture blank;
    if (io.FileHeader().BlankCount() >= 1)
        blank = PictureOf(io.BlockStream(vtx::kBlockFirstBlank), &refusal);
    if (blank.isNull())
        blank = vtx::CardPicture::FromImage(Lighten(m_fullBack));
    vtx::MarkCardHeadings(*this);
    MakeBlankCard(blank);
    SetCardSize(m_fullBack.width(), m_fullBack.height());
    if (!refusal.isEmpty())
        vtx::ShowError(refusal);
}

// ---- Screen -------------------------------------------------------------------------------

int Deck::ScreenHeight() const
{
    if (m_screenHeight > 0)
        return m_screenHeight;
    if (QScreen *screen = PrimaryScreen())
        return screen->geometry().height();
    return 1024;
}

QRect Deck::WorkArea() const
{
    if (!m_workArea.isEmpty())
        return m_workArea;
    if (QScreen *screen = PrimaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1280, ScreenHeight());
}

// ---- Pictures -----------------------------------------------------------------------------

int Deck::PileBackHeightFor(int screenHeight)
{
    if (screenHeight < 768)
        return 128;
    if (screenHeight < 864)
        return 165;
    if (screenHeight < 1024)
        return 185;
    if (screenHeight < 1200)
        return 216;
    return 256;
}

QImage Deck::MakePileBack(const QImage &picture, int screenHeight)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return QImage();
    const int height = PileBackHeightFor(screenHeight);
    // A back of absurd proportions (a damaged header) must not make a pile back thousands of
    // times wider than high.
    const qint64 scaled = qint64(picture.width()) * height / picture.height();
    const int width = int(std::clamp<qint64>(scaled, 1, qint64(height) * kMaxPileBackAspect));
    QImage back(width, height, QImage::Format_RGB32);
    back.fill(Qt::white);
    vtx::ShrinkPicture(picture, back);
    QPainter p(&back);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    if (width > 2 && height > 2) {
        p.setPen(QColor(192, 192, 192));
        p.drawRect(1, 1, width - 3, height - 3);
    }
    return back;
}

QImage Deck::Lighten(const QImage &picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int hue = 0;
            int lightness = 0;
            RgbToHl(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), &hue, &lightness);
            int r = 0, g = 0, b = 0;
            HlsToRgb(hue, lightness + 70, 1, &r, &g, &b);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return out;
}

QImage Deck::PlaceholderPicture(const QString &caption)
{
    QImage picture(200, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Text needs the fonts of a GUI application; without one the picture stays blank.
    if (!PrimaryScreen())
        return picture;
    QPainter p(&picture);
    p.setPen(Qt::black);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    p.drawText(QRect(10, 10, 190, 20), flags, QStringLiteral("Карта не найдена"));
    p.drawText(QRect(10, 30, 190, 370), flags, caption);
    return picture;
}

void Deck::DrawCardEdge(QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    // The flat sunken edge: the button shadow outside, the button face inside.
    QPainter p(&bitmap);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, w - 1, h - 1);
    if (w > 2 && h > 2) {
        p.setPen(QColor(240, 240, 240));
        p.drawRect(1, 1, w - 3, h - 3);
    }
}

void Deck::ResizeTableBack(int width, int height)
{
    QImage table = vtx::ResampleLanczos3(m_fullBack, width, height);
    // Emboss: each channel against the next pixel to the right, taken before it changes;
    // the last pixel of a row has no neighbour and becomes mid grey.
    for (int y = 0; y < table.height(); ++y) {
        uchar *line = table.scanLine(y);
        const int w = table.width();
        for (int x = 0; x < w - 1; ++x)
            for (int c = 0; c < 3; ++c)
                line[4 * x + c] = uchar((line[4 * (x + 1) + c] + 255 - line[4 * x + c]) / 2);
        if (w > 0)
            line[4 * (w - 1)] = line[4 * (w - 1) + 1] = line[4 * (w - 1) + 2] = 127;
    }
    m_tableBack = table;
}
