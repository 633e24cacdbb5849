/*
 * Turns the logging calls of a session into packets for the process-wide LogClient. Each log
 * method only shapes a title and a text; send() adds time, session name and thread and passes the
 * packet on. MethodTracker pairs enterMethod() with leaveMethod() through its lifetime.
 */
#include "LogSession.h"

#include "LogClient.h"

#include <QThread>

#include "types/EvaqFehler.h"

#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace {

void send(const LogSession &session, LogPacket::Kind kind, const QString &title, const QString &text)
{
    LogClient &client = LogClient::instance();
    // Checked before the packet is filled, so disabled logging costs little.
    if (!client.isEnabled())
        return;
    LogPacket packet;
    packet.kind = kind;
    packet.timestamp = QDateTime::currentDateTime();
    packet.session = session.name();
    packet.title = title;
    packet.text = text;
    packet.threadId = quint64(quintptr(QThread::currentThreadId()));
    client.write(packet);
}

// Prefers the name an EvaqFehler gives itself, otherwise takes the dynamic type's name from
// typeid.
QString exceptionClassName(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const EvaqFehler *>(&error))
        return own->className();
    const char *raw = typeid(error).name();
#if defined(__GNUG__)
    int status = 0;
    char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (demangled) {
        const QString name = QString::fromLatin1(demangled);
        // __cxa_demangle allocates the buffer with malloc, so it is released with free.
        std::free(demangled);
        return name;
    }
#endif
    QString name = QString::fromLatin1(raw);
    // MSVC puts "class " before the name; its 6 characters are cut off.
    if (name.startsWith(QLatin1String("class ")))
        name.remove(0, 6);
    return name;
}

} // namespace

// Accepts a null session and then logs nothing. The session is not owned and must outlive the
// tracker.
MethodTracker::MethodTracker(LogSession *session, const QString &title)
    : m_session(session), m_title(title)
{
    if (m_session)
        m_session->enterMethod(m_title);
}

MethodTracker::~MethodTracker()
{
    if (m_session)
        m_session->leaveMethod(m_title);
}

MethodTracker::MethodTracker(MethodTracker &&other) noexcept
    : m_session(other.m_session), m_title(std::move(other.m_title))
{
    // The source must forget the session, or both destructors would log the leave.
    other.m_session = nullptr;
}

LogSession::LogSession(const QString &name, LogColor color) : m_name(name), m_color(color) {}

// The caller has to keep the result in a variable; a discarded tracker logs the leave at once.
MethodTracker LogSession::trackMethod(const QString &title)
{
    return MethodTracker(this, title);
}

void LogSession::enterMethod(const QString &title)
{
    send(*this, LogPacket::Kind::EnterMethod, title, QString());
}

void LogSession::leaveMethod(const QString &title)
{
    send(*this, LogPacket::Kind::LeaveMethod, title, QString());
}

void LogSession::logMessage(const QString &text)
{
    send(*this, LogPacket::Kind::Message, text, QString());
}

void LogSession::logWarning(const QString &text)
{
    send(*this, LogPacket::Kind::Warning, text, QString());
}

void LogSession::logError(const QString &text)
{
    send(*this, LogPacket::Kind::Error, text, QString());
}

// The title shows name and quoted value for reading, while the text carries the bare value.
void LogSession::logString(const QString &name, const QString &value)
{
    send(*this, LogPacket::Kind::Value, name + QStringLiteral(" = \"") + value + QLatin1Char('"'), value);
}

void LogSession::logInteger(const QString &name, qint64 value)
{
    send(*this, LogPacket::Kind::Value, name + QStringLiteral(" = ") + QString::number(value), QString::number(value));
}

void LogSession::logDouble(const QString &name, double value)
{
    // 15 significant digits hide binary rounding: 0.1 + 0.2 is logged as 0.3.
    const QString text = QString::number(value, 'g', 15);
    send(*this, LogPacket::Kind::Value, name + QStringLiteral(" = ") + text, text);
}

void LogSession::logBoolean(const QString &name, bool value)
{
    const QString text = value ? QStringLiteral("True") : QStringLiteral("False");
    send(*this, LogPacket::Kind::Value, name + QStringLiteral(" = ") + text, text);
}

void LogSession::logDataSet(const QString &title, const LogTableSource &table)
{
    // send() checks this too, but only after the whole table would have been read.
    if (!LogClient::instance().isEnabled())
        return;
    // Builds one header line and one line per row, with tabs between columns. A table without rows
    // gives just the header.
    QString text;
    const int columns = table.logColumnCount();
    for (int c = 0; c < columns; ++c) {
        if (c)
            text += QLatin1Char('\t');
        text += table.logColumnName(c);
    }
    const int rows = table.logRowCount();
    for (int r = 0; r < rows; ++r) {
        text += QLatin1Char('\n');
        for (int c = 0; c < columns; ++c) {
            if (c)
                text += QLatin1Char('\t');
            text += table.logValue(r, c);
        }
    }
    send(*this, LogPacket::Kind::DataSet, title, text);
}

void LogSession::logException(const std::exception &error, const QString &title)
{
    // what() is read as UTF-8.
    logException(exceptionClassName(error), QString::fromUtf8(error.what()), title);
}

void LogSession::logException(const QString &className, const QString &message, const QString &title)
{
    // For example class "EvaqFehler" and message "x" give the text "EvaqFehler: x"; the title
    // stays separate.
    send(*this, LogPacket::Kind::Exception, title, className + QStringLiteral(": ") + message);
}
