#pragma once

// Seeded random inputs for the random-input tests: a bounded stand-in for the libFuzzer
// targets where clang is not the compiler. Works on QString and QByteArray alike.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <random>
#include <type_traits>

namespace fuzzsupport {

// The seed inputs of a libFuzzer target (tests/fuzz/corpus/<name>/*).
inline QList<QByteArray> corpus(const QString &name)
{
    QList<QByteArray> seeds;
    QDir dir(QStringLiteral(VAQ_FUZZ_SOURCE_DIR "/corpus/") + name);
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    return seeds;
}

// The tokens of a libFuzzer dictionary (tests/fuzz/<name>.dict): one quoted token per
// line, with \\, \" and \xNN escapes.
inline QList<QByteArray> dictionary(const QString &name)
{
    QList<QByteArray> tokens;
    QFile f(QStringLiteral(VAQ_FUZZ_SOURCE_DIR "/") + name + QStringLiteral(".dict"));
    if (!f.open(QIODevice::ReadOnly))
        return tokens;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            continue;
        QByteArray token;
        for (qsizetype i = 1; i + 1 < line.size(); ++i) {
            if (line.at(i) == '\\' && i + 2 < line.size()) {
                if (line.at(i + 1) == 'x' && i + 4 < line.size()) {
                    token += char(line.mid(i + 2, 2).toInt(nullptr, 16));
                    i += 3;
                } else {
                    token += line.at(++i);
                }
            } else {
                token += line.at(i);
            }
        }
        tokens << token;
    }
    return tokens;
}

// How many inputs a test runs: VAQ_FUZZ_ITERATIONS when set, else its default.
inline int iterations(int byDefault)
{
    return qEnvironmentVariableIsSet("VAQ_FUZZ_ITERATIONS") ? qEnvironmentVariableIntValue("VAQ_FUZZ_ITERATIONS")
                                                            : byDefault;
}

// Runs exercise (empty answer: every rule held, else the rule broken) on `count` inputs:
// every eighth one made of up to maxRandom characters of the alphabet, the others a seed
// with one to four mutations (a character inserted, replaced or removed, a cut, a token
// inserted, another seed appended). Answers the first broken rule with its input, or
// nothing when every input passed.
template <class Text>
QString firstFailure(const QList<Text> &seeds, const QList<Text> &tokens, const Text &alphabet, int count,
                     quint32 randomSeed, qsizetype maxRandom, const std::function<QString(const Text &)> &exercise)
{
    std::mt19937 random(randomSeed);
    auto below = [&random](qsizetype n) { return qsizetype(random() % quint32(n)); };
    auto anyChar = [&] { return alphabet.at(below(alphabet.size())); };

    for (int i = 0; i < count; ++i) {
        Text input;
        if (i % 8 == 0) {
            const qsizetype length = below(maxRandom + 1);
            for (qsizetype k = 0; k < length; ++k)
                input += anyChar();
        } else {
            input = seeds.at(below(seeds.size()));
            const int mutations = 1 + int(below(4));
            for (int m = 0; m < mutations; ++m) {
                const qsizetype at = below(input.size() + 1);
                switch (below(6)) {
                case 0: input.insert(at, anyChar()); break;
                case 1: if (at < input.size()) input[at] = anyChar(); break;
                case 2: input.remove(at, 1 + below(3)); break;
                case 3: input.truncate(at); break;
                case 4: if (!tokens.isEmpty()) input.insert(at, tokens.at(below(tokens.size()))); break;
                default: input += seeds.at(below(seeds.size())); break;
                }
            }
        }
        const QString broken = exercise(input);
        if (!broken.isEmpty()) {
            QString shown;
            if constexpr (std::is_same_v<Text, QByteArray>)
                shown = QString::fromLatin1(input.toPercentEncoding(" <>/=\"{}[],:;.-_*%"));
            else
                shown = input;
            return QStringLiteral("%1 for input \"%2\" (iteration %3)").arg(broken, shown, QString::number(i));
        }
    }
    return {};
}

} // namespace fuzzsupport
