#pragma once
// The demo spreads as plain data: grid places, texts and flags, turned into spread files by
// the content generator.

#include <QString>

#include <vector>

namespace vtxcontent {

// A card's own meaning in one position; card in the generic numbering (8 Strength).
struct PositionMeaning
{
    int card = 0;
    QString normal;
    QString turned;
};

struct SpreadPosition
{
    int col = 0; // half-card grid steps
    int row = 0;
    int index = 1; // 1..99 dealing order, 101.. significators
    int angle = 0;
    QString text;
    int group = 1;
    std::vector<PositionMeaning> meanings;
};

struct SpreadDefinition
{
    QString file; // below Arranging, '/'-separated
    bool textFormat = false;
    QString name;
    QString author;
    QString description;
    bool turned = true;
    bool major = true;
    bool minor = true;
    bool arrangingCardsOnly = false;
    int groupCount = 1;
    std::vector<SpreadPosition> positions;

    // Grid size: one step beyond the farthest place in each direction.
    int CountX() const;
    int CountY() const;
};

// All demo spreads; "way.vxa" is the start-up spread.
std::vector<SpreadDefinition> DemoSpreads();

} // namespace vtxcontent
