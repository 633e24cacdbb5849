#pragma once

#include <QCoreApplication>
#include <QThread>

// The application layer runs on the main thread only; debug builds check it.
inline bool vaqTarnIsMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

#define VAQ_TARN_ASSERT_MAIN_THREAD() Q_ASSERT_X(vaqTarnIsMainThread(), Q_FUNC_INFO, "main thread only")
