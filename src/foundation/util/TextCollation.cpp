#include "TextCollation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace TextCollation {

namespace {

QCollator makeCollator(Qt::CaseSensitivity cs)
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(cs);
    return collator;
}

// A collator initialises itself on first use, so each thread keeps its own.
const QCollator &collator(bool caseInsensitive)
{
    thread_local const QCollator sensitive = makeCollator(Qt::CaseSensitive);
    thread_local const QCollator insensitive = makeCollator(Qt::CaseInsensitive);
    return caseInsensitive ? insensitive : sensitive;
}

int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int compare(QStringView a, QStringView b, bool caseInsensitive)
{
    const int c = collator(caseInsensitive).compare(a, b);
    if (c != 0 || caseInsensitive)
        return sign(c);
    return sign(a.compare(b));
}

std::vector<qint64> ranks(const std::vector<QStringView> &texts, bool caseInsensitive)
{
    QHash<QStringView, int> idOfText;
    std::vector<QStringView> distinct;
    std::vector<int> idOf(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto it = idOfText.constFind(texts[i]);
        if (it != idOfText.constEnd()) {
            idOf[i] = it.value();
        } else {
            idOf[i] = int(distinct.size());
            idOfText.insert(texts[i], idOf[i]);
            distinct.push_back(texts[i]);
        }
    }
    const QCollator &c = collator(caseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (QStringView text : distinct)
        keys.push_back(c.sortKey(text.toString()));
    auto order3 = [&](int a, int b) {
        const int k = keys[size_t(a)].compare(keys[size_t(b)]);
        if (k != 0 || caseInsensitive)
            return sign(k);
        return sign(distinct[size_t(a)].compare(distinct[size_t(b)]));
    };
    std::vector<int> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return order3(a, b) < 0; });
    std::vector<qint64> rankOf(distinct.size(), 0);
    qint64 rank = 0;
    for (size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && order3(byKey[k - 1], byKey[k]) != 0)
            ++rank;
        rankOf[size_t(byKey[k])] = rank;
    }
    std::vector<qint64> result(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        result[i] = rankOf[size_t(idOf[i])];
    return result;
}

} // namespace TextCollation
