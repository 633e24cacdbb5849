#pragma once

#include <QStringView>

#include <vector>

// Text order as German readers expect it ("Äpfel" before "Zucker"), for sorting only;
// equality tests (locate, filters, links) compare code units. Safe on any thread.
namespace TextCollation {

// -1, 0 or 1. With caseInsensitive, texts that differ in case only are equal; without it,
// texts the collation ranks alike fall back to their code units, so only equal texts tie.
int compare(QStringView a, QStringView b, bool caseInsensitive);

// The rank of every text in that order (ties share a rank; lower sorts first), from one
// collation key per distinct text, so that a sort compares integers.
std::vector<qint64> ranks(const std::vector<QStringView> &texts, bool caseInsensitive);

} // namespace TextCollation
