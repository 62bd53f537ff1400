#pragma once
// vtx deck attach / vtx spread attach / vtx deck remove: the archive commands of the deck
// and spread choosers, without a window.

#include <QStringList>

namespace vtxcli {

// vtx spread attach ZIP...; the spread command hands its "attach" here.
int RunSpreadAttach(const QStringList &args);
extern const char *const kSpreadAttachUsage;

} // namespace vtxcli
