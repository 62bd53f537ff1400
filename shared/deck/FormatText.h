#pragma once
// The paragraph clean-up of description texts: every paragraph starts with one tab, words
// are separated by single spaces, no line ends in a blank, empty lines carry no tab.

#include <QString>

namespace vtx {

enum class FormatTextVariant {
    PositionEditor, // the spread editor's position texts: a blank text stays empty
    SpreadInfo,     // the spread description: a blank text becomes a single tab
    DeckCreator,    // the deck creator: double tabs removed until none, trailing blanks cut
};

QString FormatText(const QString &text,
                   FormatTextVariant variant = FormatTextVariant::PositionEditor);

} // namespace vtx
