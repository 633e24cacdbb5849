#pragma once

#include <QString>

#include <exception>

// Rows of a table as the log layer sees them; the table layer implements it,
// so the log layer does not depend on it.
class LogTableSource
{
public:
    virtual ~LogTableSource() = default;
    virtual int logColumnCount() const = 0;
    virtual QString logColumnName(int column) const = 0;
    virtual int logRowCount() const = 0;
    virtual QString logValue(int row, int column) const = 0;
};

class LogSession;

// Colour of a session in the viewer; invalid means the client's default.
struct LogColor
{
    int red = -1;
    int green = -1;
    int blue = -1;
    bool isValid() const { return red >= 0; }
};

// Logs the exit of a traced routine when it goes out of scope, also on an exception.
class MethodTracker
{
public:
    MethodTracker(LogSession *session, const QString &title);
    ~MethodTracker();
    MethodTracker(MethodTracker &&other) noexcept;
    MethodTracker(const MethodTracker &) = delete;
    MethodTracker &operator=(const MethodTracker &) = delete;
    MethodTracker &operator=(MethodTracker &&) = delete;

private:
    LogSession *m_session;
    QString m_title;
};

// A named log session; every call is thread-safe. Never pass secrets
// (passwords, tokens, keys, request bodies) to it.
class LogSession
{
public:
    explicit LogSession(const QString &name, LogColor color = LogColor());

    QString name() const { return m_name; }
    LogColor color() const { return m_color; }

    [[nodiscard]] MethodTracker trackMethod(const QString &title);
    void enterMethod(const QString &title);
    void leaveMethod(const QString &title);

    void logMessage(const QString &text);
    void logWarning(const QString &text);
    void logError(const QString &text);
    void logString(const QString &name, const QString &value);
    void logInteger(const QString &name, qint64 value);
    void logDouble(const QString &name, double value);
    void logBoolean(const QString &name, bool value);
    void logDataSet(const QString &title, const LogTableSource &table);
    void logException(const std::exception &error, const QString &title);
    void logException(const QString &className, const QString &message, const QString &title);

private:
    QString m_name;
    LogColor m_color;
};
