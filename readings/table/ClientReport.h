#pragma once
// The report of one client: every reading made for them, oldest first, with its question,
// date, cards and interpretation (laid out again as the table composes it), its notes and
// outcome; as one RTF document for the printed report and the Word document.

#include <QString>

class ReadingsDatabase;

// Throws vtx::VtxError when there is no such client. A reading that cannot be laid out
// again (its spread or deck is gone) keeps its question, date and notes and says why.
QString ClientReportRtf(ReadingsDatabase &dm, int clientId, const QString &programFolder);
