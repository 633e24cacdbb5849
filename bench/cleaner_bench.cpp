// Envelope cleaner (RemoveDataFieldsFromXml): times one document of 100,000 nested data
// elements and one of 20,000 data elements side by side, each cleaned on a thread with a
// 256 KiB stack, best of five rounds. Target: each under 2 s.

#include "appserver/TvaqAppServerHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

constexpr int kLevels = 100000;
constexpr int kElements = 20000;
constexpr int kRounds = 5;

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

QString deepDocument()
{
    return kDecl + QStringLiteral("<vaqDaten>") + QStringLiteral("<vaqData>g").repeated(kLevels)
         + QStringLiteral("</vaqData>").repeated(kLevels) + QStringLiteral("</vaqDaten>");
}

QString wideDocument()
{
    return kDecl + QStringLiteral("<vaqDaten><Params>")
         + QStringLiteral("<vaqBlob>QUFBQUFBQUFBQUFB</vaqBlob><Name>n</Name>").repeated(kElements)
         + QStringLiteral("</Params></vaqDaten>");
}

// The best time of the rounds in milliseconds, -1 when a round did not end.
qint64 bestOf(const QString &ADocument, qsizetype &AResultSize)
{
    qint64 best = -1;
    for (int round = 0; round < kRounds; ++round) {
        qint64 elapsed = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            QElapsedTimer timer;
            timer.start();
            AResultSize = TvaqAppServerHelper::RemoveDataFieldsFromXml(ADocument).size();
            elapsed = timer.elapsed();
        }));
        thread->setStackSize(256 * 1024);
        thread->start();
        if (!thread->wait(QDeadlineTimer(120000)))
            return -1;
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    struct Case
    {
        const char *name;
        QString document;
    };
    const Case cases[] = {{"100,000 nested levels", deepDocument()}, {"20,000 data elements", wideDocument()}};
    std::printf("RemoveDataFieldsFromXml on a 256 KiB stack, best of %d (target < 2000 ms)\n", kRounds);
    int failed = 0;
    for (const Case &c : cases) {
        qsizetype size = 0;
        const qint64 ms = bestOf(c.document, size);
        std::printf("  %-24s %8lld ms  (%lld characters in, %lld out)\n", c.name, static_cast<long long>(ms),
                    static_cast<long long>(c.document.size()), static_cast<long long>(size));
        if (ms < 0 || ms >= 2000)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
