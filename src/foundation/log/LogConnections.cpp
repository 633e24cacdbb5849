/*
 * Parses connections texts and the option values in them. parse() runs a recursive-descent Parser
 * over the text: run() reads the protocols, options() the bracketed list of each, optionValue()
 * one value, and all of them advance the shared position m_pos. The first error stops the parser
 * through fail(), which leaves a message in error. Values stay plain strings here; parseSize,
 * parseTimespan and parseBool convert them later, when a caller knows an option's type.
 */
#include "LogConnections.h"

#include <limits>

namespace {

// The dot has to count as a name character because option names such as "reconnect.interval"
// contain it.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

class Parser
{
public:
    // Keeps only a reference to the text, so the string must outlive the parser.
    explicit Parser(const QString &text) : m_text(text) {}

    // Appends each protocol as soon as it is complete, so after an error result may already hold
    // the earlier ones. The brackets are required even without options, as in "pipe()".
    bool run(QList<LogConnectionSpec> *result)
    {
        skipSpace();
        if (atEnd())
            return true;
        for (;;) {
            LogConnectionSpec spec;
            spec.protocol = name();
            if (spec.protocol.isEmpty())
                return fail(QStringLiteral("Protokollname erwartet"));
            skipSpace();
            if (!take(QLatin1Char('(')))
                return fail(QStringLiteral("\"(\" nach \"%1\" erwartet").arg(spec.protocol));
            if (!options(&spec))
                return false;
            result->append(spec);
            skipSpace();
            if (atEnd())
                return true;
            if (!take(QLatin1Char(',')))
                return fail(QStringLiteral("\",\" zwischen den Protokollen erwartet"));
            skipSpace();
            // A comma promises another protocol, so "pipe()," is an error.
            if (atEnd())
                return fail(QStringLiteral("Protokoll nach \",\" erwartet"));
        }
    }

    QString error;

private:
    // Called with the opening bracket already taken; returns true once the closing one has been
    // taken.
    bool options(LogConnectionSpec *spec)
    {
        skipSpace();
        if (take(QLatin1Char(')')))
            return true;
        for (;;) {
            skipSpace();
            const QString key = name();
            if (key.isEmpty())
                return fail(QStringLiteral("Optionsname erwartet"));
            skipSpace();
            if (!take(QLatin1Char('=')))
                return fail(QStringLiteral("\"=\" nach der Option \"%1\" erwartet").arg(key));
            skipSpace();
            QString value;
            if (!optionValue(&value))
                return false;
            // A repeated key is refused rather than letting the last value win.
            if (spec->options.contains(key))
                return fail(QStringLiteral("Option \"%1\" doppelt angegeben").arg(key));
            spec->options.insert(key, value);
            skipSpace();
            if (take(QLatin1Char(')')))
                return true;
            if (!take(QLatin1Char(',')))
                return fail(atEnd() ? QStringLiteral("\")\" fehlt") : QStringLiteral("\",\" oder \")\" erwartet"));
        }
    }

    // Reads a quoted or a bare value. Bare values end before a comma or closing bracket, lose
    // their outer spaces and may be empty; quoted ones keep every character.
    bool optionValue(QString *value)
    {
        if (take(QLatin1Char('"'))) {
            for (;;) {
                if (atEnd())
                    return fail(QStringLiteral("Anführungszeichen nicht geschlossen"));
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('"')) {
                    // A quote directly after a quote stands for one quote and the value goes on;
                    // otherwise it was the closing one. So "a""b" gives a"b.
                    if (take(QLatin1Char('"')))
                        value->append(c);
                    else
                        return true;
                } else {
                    value->append(c);
                }
            }
        }
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char(',') || c == QLatin1Char(')'))
                break;
            if (c == QLatin1Char('(') || c == QLatin1Char('"') || c == QLatin1Char('='))
                return fail(QStringLiteral("Unerlaubtes Zeichen \"%1\" im Wert").arg(c));
            ++m_pos;
        }
        *value = m_text.mid(start, m_pos - start).trimmed();
        return true;
    }

    // Returns an empty string, without moving, when no name character is next; the callers turn
    // that into an error.
    QString name()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void skipSpace()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    bool take(QChar c)
    {
        if (atEnd() || m_text.at(m_pos) != c)
            return false;
        ++m_pos;
        return true;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    bool fail(const QString &what)
    {
        // m_pos counts from 0, the message from 1. The position is where reading stopped, which
        // for a duplicate option is behind its value.
        error = QStringLiteral("Ungültiger Verbindungstext an Position %1: %2").arg(m_pos + 1).arg(what);
        return false;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// Splits "  123 unit " into the number and the lower-case unit.
bool splitNumber(const QString &text, qint64 *number, QString *unit)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    // isDigit() also accepts digits of other scripts, so the code is limited to ASCII. A sign is
    // no digit, hence "-5" fails with i == 0.
    while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
        ++i;
    if (i == 0 || i > 18) // 18 digits always fit into qint64
        return false;
    bool ok = false;
    *number = t.left(i).toLongLong(&ok);
    *unit = t.mid(i).trimmed().toLower();
    return ok;
}

// Dividing the limit first keeps the multiplication from overflowing. Expects a number that is not
// negative and a factor above zero.
bool scale(qint64 number, qint64 factor, qint64 *result)
{
    if (number > std::numeric_limits<qint64>::max() / factor)
        return false;
    *result = number * factor;
    return true;
}

} // namespace

namespace LogConnections {

bool parse(const QString &text, QList<LogConnectionSpec> *result, QString *errorText)
{
    Parser parser(text);
    // Collected in a local list so that result stays untouched when the text is malformed.
    QList<LogConnectionSpec> specs;
    if (!parser.run(&specs)) {
        if (errorText)
            *errorText = parser.error;
        return false;
    }
    if (result)
        *result = specs;
    return true;
}

// For example "2 MB" splits into 2 and "mb" and gives 2097152. A fraction such as "1.5mb" leaves
// ".5mb" as the unit and is refused.
bool parseSize(const QString &text, qint64 *bytes)
{
    qint64 number = 0;
    QString unit;
    if (!splitNumber(text, &number, &unit))
        return false;
    qint64 factor = 0;
    if (unit.isEmpty() || unit == QLatin1String("kb"))
        factor = 1024;
    else if (unit == QLatin1String("mb"))
        factor = 1024 * 1024;
    else if (unit == QLatin1String("gb"))
        factor = 1024 * 1024 * 1024;
    else
        return false;
    return scale(number, factor, bytes);
}

// For example "2m" gives 120000 and a bare "90" gives 90000. bytes of overflow are not cut off: a
// span too large for qint64 returns false.
bool parseTimespan(const QString &text, qint64 *milliseconds)
{
    qint64 number = 0;
    QString unit;
    if (!splitNumber(text, &number, &unit))
        return false;
    qint64 factor = 0;
    if (unit == QLatin1String("ms"))
        factor = 1;
    else if (unit.isEmpty() || unit == QLatin1String("s"))
        factor = 1000;
    else if (unit == QLatin1String("m"))
        factor = 60 * 1000;
    else if (unit == QLatin1String("h"))
        factor = 60 * 60 * 1000;
    else if (unit == QLatin1String("d"))
        factor = 24 * 60 * 60 * 1000;
    else
        return false;
    return scale(number, factor, milliseconds);
}

bool parseBool(const QString &text, bool *value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1")) {
        *value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0")) {
        *value = false;
        return true;
    }
    return false;
}

// Writes whole seconds with "s" and the rest with "ms", so parseTimespan reads back the same
// value: 2000 becomes "2s", 1500 becomes "1500ms".
QString timespanText(qint64 milliseconds)
{
    if (milliseconds % 1000 == 0)
        return QString::number(milliseconds / 1000) + QLatin1Char('s');
    return QString::number(milliseconds) + QStringLiteral("ms");
}

} // namespace LogConnections
