#include "VaqApplication.h"

#include "log/VaqLog.h"
#include "screens/gui/TvaqTarnApplGui.h"

#include <QMessageBox>
#include <QTextStream>

namespace {

const QString cCaption = QStringLiteral("vaqTARN");

} // namespace

VaqApplication::VaqApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    FPreviousReporter = vaqSetErrorReporter([](const QString &where, const QString &message) {
        VaqCrashReporter::Report report;
        report.Kind = QStringLiteral("Ausnahme in einem Rückruf");
        report.Message = message;
        report.Where = where;
        ReportError(report, message);
    });
}

VaqApplication::~VaqApplication()
{
    vaqSetErrorReporter(FPreviousReporter);
}

bool VaqApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            siMain().logError(QStringLiteral("Ausnahme in einem Ereignis: %1").arg(vaqExceptionText(error)));
            VaqCrashReporter::Report report;
            report.Kind = QStringLiteral("Ausnahme in einem Ereignis");
            report.Message = VaqCrashReporter::DescribeException(error);
            report.Receiver = VaqCrashReporter::DescribeReceiver(AReceiver);
            report.Event = VaqCrashReporter::DescribeEvent(AEvent);
            ReportError(report, vaqExceptionText(error));
        } catch (...) {
        }
    }
    return false;
}

void VaqApplication::ReportError(const VaqCrashReporter::Report &AReport, const QString &AMessage)
{
    if (VaqCrashReporter *reporter = VaqCrashReporter::Instance())
        reporter->AppendReport(AReport);
    try {
        if (TvaqTarnApplGui *appl = GetTarnApplGui())
            appl->LogCore()->LogFehler(AMessage, QString());
    } catch (...) {
        siMain().logError(QStringLiteral("Fehlermeldung nicht angezeigt: %1").arg(AMessage));
    }
}

int VaqApplication::StartupFailed(const std::exception_ptr &AError)
{
    const QString message = vaqExceptionText(AError);
    try {
        siMain().logError(QStringLiteral("Start abgebrochen: %1").arg(message));
        VaqCrashReporter::Report report;
        report.Kind = QStringLiteral("Ausnahme beim Start");
        report.Message = VaqCrashReporter::DescribeException(AError);
        report.Where = QStringLiteral("main");
        if (VaqCrashReporter *reporter = VaqCrashReporter::Instance())
            reporter->AppendReport(report);
        ShowStartupError(message);
    } catch (...) {
    }
    return 1;
}

void VaqApplication::ShowStartupError(const QString &AText)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        QTextStream(stderr) << cCaption << ": " << AText << Qt::endl;
        return;
    }
    QMessageBox::critical(nullptr, cCaption, AText);
}
