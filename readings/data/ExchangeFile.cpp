/*
 * Reads, checks and writes exchange files. ReadExchangeFile refuses a file step by step: not a
 * file, wrong format, too large, unreadable, damaged, without exchange cards, naming its deck or
 * spread by a path, or holding cards CheckExchangeCards rejects. Each refusal throws VtxError with
 * the same prefix that names the file. Only then does it look for the deck folder below the
 * program's Cards folder. WriteExchangeFile puts a new exchange block on the caller's spread for
 * the save, then restores the previous block on every exit path.
 */
#include "ExchangeFile.h"

#include "Deck.h"
#include "SqlSupport.h"
#include "vtxUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

using vtx::ExchangeRecords;

namespace {

// Only turns the path's separators into the platform's for messages; nothing else changes.
QString FileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString CheckExchangeCards(const ExchangeRecords &cards, int positionCount, int fixedCount)
{
    if (positionCount <= 0)
        return QStringLiteral("В раскладе файла нет ни одной позиции.");
    // Positions from numbered onward are significators. fixedCount is clamped: a negative count
    // gives none, and a count above positionCount makes all of them significators. Example: 10
    // positions with 2 fixed gives numbered 8, so positions 8 and 9 are significators.
    const int numbered = positionCount - std::clamp(fixedCount, 0, positionCount);
    // Main cards per position; after the loop each must be exactly one.
    std::vector<int> mains(positionCount, 0);
    // Which of the three extra slots of each position are already taken.
    std::vector<std::array<bool, 3>> extras(positionCount, {false, false, false});
    // Card numbers already laid, so that a repeat is refused; -1 never enters it.
    std::set<int> seen;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        const vtx::ExchangeRecord &r = cards[k];
        // Messages count cards and positions from 1, while the records count from 0.
        const QString where = QStringLiteral("Карта %1 файла: ").arg(k + 1);
        if (r.Position < 0 || r.Position >= positionCount)
            return where + QStringLiteral("позиция %1 вне расклада из %2 позиций.")
                               .arg(r.Position + 1)
                               .arg(positionCount);
        const bool fixed = r.Position >= numbered;
        if (r.Extra < -1 || r.Extra > 2)
            return where + QStringLiteral("номер дополнительной карты %1 недопустим.").arg(r.Extra);
        if (r.Extra >= 0 && fixed)
            return where + QStringLiteral("дополнительная карта на позиции сигнификатора.");
        // -1 means no card number. It is allowed only for a main card on a significator position.
        if (r.Card == -1) {
            if (r.Extra >= 0 || !fixed)
                return where + QStringLiteral("нет номера карты.");
        } else if (r.Card < 0 || r.Card >= kCardCount) {
            return where + QStringLiteral("номер карты %1 вне колоды (0..77).").arg(r.Card);
        } else if (!seen.insert(r.Card).second) {
            return where + QStringLiteral("карта %1 встречается в раскладе дважды.").arg(r.Card);
        }
        if (r.Reversed != 0 && r.Reversed != 1)
            return where + QStringLiteral("недопустимый признак перевёрнутой карты.");
        // Extra -1 marks the main card, and a second main card on the same position is refused at
        // once.
        if (r.Extra < 0) {
            if (++mains[r.Position] > 1)
                return where +
                       QStringLiteral("на позиции %1 две основные карты.").arg(r.Position + 1);
        } else if (std::exchange(extras[r.Position][r.Extra], true)) {
            return where + QStringLiteral("дополнительная карта %1 на позиции %2 повторяется.")
                               .arg(r.Extra + 1)
                               .arg(r.Position + 1);
        }
    }
    // Runs only after every record has passed, so a per-card fault is reported before an empty
    // position.
    for (int p = 0; p < positionCount; ++p) {
        if (mains[p] == 0)
            return QStringLiteral("На позиции %1 нет карты.").arg(p + 1);
    }
    return {};
}

QString MissingExchangeDeckMessage(const QString &deckDir)
{
    return QStringLiteral("Колода ") + deckDir +
           QStringLiteral(", на которой выполнялся расклад, не найдена. Будет использована "
                          "текущая.");
}

ExchangeReading ReadExchangeFile(const QString &path, const QString &programFolder)
{
    // Every refusal below starts with this prefix.
    const QString refused = QStringLiteral("Файл «%1» не открыт: ").arg(FileName(path));
    if (!QFileInfo(path).isFile())
        throw vtx::VtxError(refused + QStringLiteral("файл не найден."));
    if (vtx::Spread::DetectFormat(path) != vtx::kChunkSpread)
        throw vtx::VtxError(refused +
                            QStringLiteral("это не файл обмена раскладами Vaticinatorix."));

    ExchangeReading result;
    result.spread = std::make_unique<vtx::Spread>();
    vtx::Spread &spread = *result.spread;
    // The model draws into this while loading; nothing of it is shown.
    QImage scratch(1, 1, QImage::Format_RGB32);
    // The scratch image lives on this function's stack, while the spread is returned to the
    // caller.
    spread.ImMain = &scratch;
    // The size is refused before reading, and ReadWholeFile gets the same limit.
    if (QFileInfo(path).size() > vtx::kMaxSpreadFileSize)
        throw vtx::VtxError(refused + QStringLiteral("файл слишком велик для файла обмена."));
    QByteArray data;
    if (!vtx::ReadWholeFile(path, data, vtx::kMaxSpreadFileSize))
        throw vtx::VtxError(refused + QStringLiteral("файл не удалось прочитать."));
    try {
        // The loader's own reason is wrapped, so the message names the file and says it is
        // damaged.
        spread.LoadChunkedData(data);
    } catch (const vtx::VtxError &e) {
        throw vtx::VtxError(refused + QStringLiteral("файл повреждён (") + e.Text() +
                            QStringLiteral(")."));
    }
    // Must be cleared before returning, because scratch is destroyed at the end of this function.
    spread.ImMain = nullptr;

    // A spread file without exchange cards is a plain spread, not an exchange file.
    if (spread.ExportCount <= 0)
        throw vtx::VtxError(refused + QStringLiteral("в файле расклада нет карт выполненного "
                                                     "расклада; это не файл обмена."));
    // Both names are checked before the deck name is joined to a path in ResolveInside.
    if (!vxdb::IsSafeFolderName(spread.ExportDeckDir))
        throw vtx::VtxError(refused + QStringLiteral("колода «%1» должна быть названа именем "
                                                     "папки, а не путём.")
                                          .arg(spread.ExportDeckDir));
    if (!vxdb::IsSafeRelativeName(spread.ExportSpreadFile))
        throw vtx::VtxError(refused + QStringLiteral("расклад «%1» должен быть назван путём "
                                                     "внутри папки раскладов.")
                                          .arg(spread.ExportSpreadFile));
    // SignCount serves as the significator count, so the last SignCount positions are the fixed
    // ones.
    const QString why =
        CheckExchangeCards(spread.ExportCards, spread.PositionCount, spread.SignCount);
    if (!why.isEmpty())
        throw vtx::VtxError(refused + why);

    const QString cards = vxdb::ProgramSubfolder(programFolder, QStringLiteral("Cards"));
    // A missing deck folder does not refuse the file: the reading still succeeds, with the message
    // instead of a state path.
    const QString deckFolder = vxdb::ResolveInside(cards, spread.ExportDeckDir);
    if (QFileInfo(deckFolder).isDir())
        result.deckStatePath = deckFolder + QStringLiteral("/DeckState.dat");
    else
        result.missingDeckMessage = MissingExchangeDeckMessage(spread.ExportDeckDir);
    return result;
}

void WriteExchangeFile(vtx::Spread &spread, ExchangeRecords cards, vtx::ExchangeTexts texts,
                       const QString &deckDir, const QString &spreadFile, const QString &path)
{
    // A spread opened from an exchange file keeps its own block afterwards: it is what
    // keeps that reading out of the readings database.
    ExchangeRecords oldCards = spread.ExportCards;
    vtx::ExchangeTexts oldTexts = spread.ExportTexts;
    const QString oldDeckDir = spread.ExportDeckDir;
    const QString oldSpreadFile = spread.ExportSpreadFile;
    // A block exists when ExportCount is above zero; only then is one put back.
    const bool hadBlock = spread.ExportCount > 0;
    // Clearing first means a spread that had no block ends with none.
    auto restore = [&] {
        spread.ClearExportData();
        if (hadBlock)
            spread.SetExportData(oldCards, oldTexts, oldDeckDir, oldSpreadFile);
    };
    spread.SetExportData(cards, texts, deckDir, spreadFile);
    try {
        spread.SaveToFile(path);
    } catch (const vtx::VtxError &e) {
        restore();
        // The writer's reason alone does not say which file.
        throw vtx::VtxError(QStringLiteral("Не удалось записать файл обмена «%1»: %2")
                                .arg(QDir::toNativeSeparators(path), e.Text()));
    } catch (...) {
        restore();
        throw;
    }
    // The success path restores too, so the written file carries the new block while the spread in
    // memory does not.
    restore();
}
