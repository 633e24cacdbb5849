#pragma once

#include "foundation/util/VaqExceptionGuard.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

namespace vaqtest {

// Installs itself as the error reporter for its lifetime and keeps what reaches it; the
// reporter installed before comes back afterwards.
class ReportSpy
{
public:
    struct Report
    {
        QString where;
        QString message;
        bool onMainThread = false;
    };

    ReportSpy()
    {
        m_previous = vaqSetErrorReporter([this](const QString &where, const QString &message) {
            QMutexLocker locker(&m_mutex);
            m_reports.append({where, message, QThread::currentThread() == qApp->thread()});
        });
    }
    ~ReportSpy() { vaqSetErrorReporter(m_previous); }
    ReportSpy(const ReportSpy &) = delete;
    ReportSpy &operator=(const ReportSpy &) = delete;

    QList<Report> reports() const
    {
        QMutexLocker locker(&m_mutex);
        return m_reports;
    }
    qsizetype count() const { return reports().size(); }
    QString lastMessage() const
    {
        const QList<Report> all = reports();
        return all.isEmpty() ? QString() : all.last().message;
    }

private:
    mutable QMutex m_mutex;
    QList<Report> m_reports;
    VaqErrorReporter m_previous;
};

} // namespace vaqtest
