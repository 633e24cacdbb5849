/*
 * Starts a probe program and the real client as separate processes, because the crashes under test
 * would otherwise end the test itself, and judges them by exit state, output and report file.
 * probe picks a new report path, fills it beforehand if asked, and passes it to run, which
 * collects everything in a ProbeRun. That struct splits the file into reports at the reporter's
 * marker and finds values the probe printed. The tests of the report heads are the exception: they
 * call the reporter's functions directly.
 */
#include "VaqTestMain.h"

#include "screens/main/VaqCrashReporter.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Put into the environment of each child process and then searched for in the reports.
const QByteArray cSecret = "GeheimAusDerUmgebung";

struct ProbeRun
{
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    QString out;
    QString err;
    QByteArray report;
    // Kept apart from report, which is empty both for a missing file and for an empty one; some
    // tests require that no file was created.
    bool reportExists = false;

    // A fatal end can show as a crash or as an exit code other than 0, so either counts.
    bool died() const { return exitStatus == QProcess::CrashExit || exitCode != 0; }
    int reports() const { return int(report.count(VaqCrashReporter::Marker())); }
    // Each report, from its marker to the next.
    QList<QByteArray> all() const
    {
        QList<QByteArray> result;
        const QByteArray marker = VaqCrashReporter::Marker();
        qsizetype from = report.indexOf(marker);
        // The search for the next marker starts one byte further on, or it would find the same one
        // again. With markers at 0 and 990 in 1500 bytes the pieces are 0 to 989 and 990 to 1499.
        // Bytes before the first marker are left out.
        while (from >= 0) {
            const qsizetype next = report.indexOf(marker, from + 1);
            result << report.mid(from, next < 0 ? -1 : next - from);
            from = next;
        }
        return result;
    }
    // Without any report the index is -1, for which value returns an empty array instead of
    // failing.
    QByteArray newest() const { return all().value(all().size() - 1); }
    // The value the probe printed for a name ("Schlüssel", "Server", "Meldung").
    QString printed(const QString &AName) const
    {
        // The first matching line wins, and the 2 skips the colon and the blank. A name that was
        // not printed gives the same empty string as an empty value.
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(AName + QStringLiteral(": ")))
                return line.mid(AName.size() + 2);
        return QString();
    }
};

ProbeRun run(const QString &AProgram, const QStringList &AArguments, const QString &AReportPath,
             const QProcessEnvironment &AEnvironment)
{
    QProcess process;
    process.setProcessEnvironment(AEnvironment);
    process.start(AProgram, AArguments);
    ProbeRun result;
    // After a minute the process is killed. The second wait is needed so that its exit state and
    // remaining output are available below.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    // Read after the process has ended, when nothing more is written to it.
    QFile file(AReportPath);
    result.reportExists = file.exists();
    if (file.open(QIODevice::ReadOnly))
        result.report = file.readAll();
    return result;
}

QProcessEnvironment probeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the programs create windows on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VAQTARN_JWT_KEY"), QString::fromLatin1(cSecret));
    // This value begins with cSecret, so a single search for cSecret finds either variable in a
    // report.
    environment.insert(QStringLiteral("VAQ_PROBE_NOTE"), QString::fromLatin1(cSecret) + QStringLiteral("2"));
    return environment;
}

// 100 old reports of 990 bytes each: 99,000 bytes.
QByteArray oldReports()
{
    QByteArray text;
    for (int i = 0; i < 100; ++i) {
        // Three digits, so that "Altbericht 000" names only the oldest report and "Altbericht 099"
        // only the newest of the old ones.
        QByteArray report = VaqCrashReporter::Marker() + "Art: Altbericht " + QByteArray::number(i).rightJustified(3, '0') + "\n";
        // Filled up to 989 bytes; the line feed added below makes 990, and 100 of them make
        // 99,000.
        while (report.size() < 989)
            report += "x";
        text += report + "\n";
    }
    return text;
}

} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_runs = 0;

    ProbeRun probe(const QString &AScenario, const QByteArray &APrefill = QByteArray())
    {
        // Each run gets a file of its own, bugreport1.txt first, so reports() never counts those
        // of an earlier run.
        const QString path = m_dir.filePath(QStringLiteral("bugreport%1.txt").arg(++m_runs));
        if (!APrefill.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(APrefill);
        }
        // The path is given twice: to the probe as the place to write its report, and to run as
        // the place to read it.
        return run(QStringLiteral(VAQ_CRASH_PROBE), {path, AScenario}, path, probeEnvironment());
    }

    // Neither the environment nor the ini's values are ever in a report.
    static void verifyNoSecrets(const ProbeRun &ARun)
    {
        QVERIFY(!ARun.report.contains(cSecret));
        // The probe prints the values it uses, which is how the test knows what to search for.
        // They must not be empty, or there would be nothing to look for.
        const QString key = ARun.printed(QStringLiteral("Schlüssel"));
        const QString url = ARun.printed(QStringLiteral("Server"));
        QVERIFY(!key.isEmpty() && !url.isEmpty());
        QVERIFY(!ARun.report.contains(key.toUtf8()));
        QVERIFY(!ARun.report.contains(url.toUtf8()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // Exceptions the program survives: one report, the message in the error overlay, the
    // program goes on.
    void survived_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("reportLines");

        // Only this row expects the exception's type in front of the message; the two callback
        // rows expect the text alone.
        QTest::newRow("slot") << "slot" << "Fehler im Slot"
                              << QStringList{"Art: Ausnahme in einem Ereignis",
                                             "Meldung: TTarnException: Fehler im Slot", "Ereignis: MetaCall (43)",
                                             "Thread: Hauptthread"};
        QTest::newRow("completion") << "completion" << "Fehler in der Rückmeldung"
                                    << QStringList{"Art: Ausnahme in einem Rückruf",
                                                   "Meldung: Fehler in der Rückmeldung",
                                                   "Ort: TvaqTarnAppServerCore.CmdAsync"};
        QTest::newRow("unregistered view") << "unregistered" << "Keine registrierte Klasse für FrameName gefunden"
                                           << QStringList{"Art: Ausnahme in einem Rückruf",
                                                          "Meldung: Keine registrierte Klasse für FrameName gefunden",
                                                          "Ort: TvaqTarnViewManager.OnViewFinished"};
    }

    void survived()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        QFETCH(QStringList, reportLines);

        const ProbeRun result = probe(scenario);
        QVERIFY2(result.exitStatus == QProcess::NormalExit && result.exitCode == 0, qPrintable(result.err));
        QVERIFY(result.out.contains(QStringLiteral("weiter")));
        // The line break is expected as visible backslash characters. A real one would split the
        // output line, and printed would return only the first part.
        QCOMPARE(result.printed(QStringLiteral("Meldung")), message + QStringLiteral(" \\r\\n "));
        QCOMPARE(result.printed(QStringLiteral("Ansicht")), QStringLiteral("init"));
        QCOMPARE(result.reports(), 1);
        const QString report = QString::fromUtf8(result.report);
        // Compared with the line feeds on both sides, so an expected line cannot be met by a part
        // of a longer one.
        for (const QString &line : reportLines)
            QVERIFY2(report.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(line + QStringLiteral(" in\n") + report));
        QVERIFY(report.contains(QStringLiteral("\nVersion: 1.0.0.1 ")));
        QVERIFY(report.contains(QStringLiteral("\nAufrufstapel:\n")));
        verifyNoSecrets(result);
    }

    // std::terminate and a fatal signal: one report each, then the process ends as it would
    // have without the reporter.
    void fatal_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("reportLines");

        QTest::newRow("terminate") << "terminate"
                                   << QStringList{"Art: std::terminate", "Meldung: std::runtime_error: Fehler im Thread"};
        // The probe's fault is an access to the null address, hence 0x0.
        QTest::newRow("segv") << "segv" << QStringList{"Art: Signal 11 (SIGSEGV)", "Adresse: 0x0", "Thread: Hauptthread"};
    }

    void fatal()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, reportLines);

        const ProbeRun result = probe(scenario);
        QVERIFY(result.died());
        QCOMPARE(result.reports(), 1);
        const QString report = QString::fromUtf8(result.report);
        for (const QString &line : reportLines)
            QVERIFY2(report.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(report));
        // The two blanks after the heading require at least one indented entry in the call stack,
        // which is more than the surviving cases ask for.
        QVERIFY(report.contains(QStringLiteral("\nAufrufstapel:\n  ")));
        verifyNoSecrets(result);
    }

    // A full file: the oldest whole reports go, the newest report is whole, the file stays
    // below the limit, also for a report written by a signal handler.
    void fullFile_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QByteArray>("kind");

        QTest::newRow("exception") << "slot" << QByteArray("Art: Ausnahme in einem Ereignis\n");
        QTest::newRow("signal") << "segv" << QByteArray("Art: Signal 11 (SIGSEGV)\n");
    }

    void fullFile()
    {
        QFETCH(QString, scenario);
        QFETCH(QByteArray, kind);

        const QByteArray old = oldReports();
        // The rest relies on this size: the file has to be so full that one more report pushes out
        // at least the oldest.
        QCOMPARE(old.size(), 99000);
        const ProbeRun result = probe(scenario, old);
        QVERIFY(result.report.size() < VaqCrashReporter::MaxFileSize);
        // The file still begins with a complete head, so the cut was made between two reports and
        // not inside one.
        QVERIFY(result.report.startsWith(VaqCrashReporter::Marker() + "Art: Altbericht"));
        QVERIFY(!result.report.contains("Altbericht 000"));
        QVERIFY(result.report.contains("Altbericht 099\n"));
        const QByteArray newest = result.newest();
        QVERIFY(newest.contains(kind));
        QVERIFY(newest.contains("\nAufrufstapel:\n"));
        // The blank line at the end shows that the new report was written to its end.
        QVERIFY(newest.endsWith("\n\n"));
        // Every old report left is whole.
        const QList<QByteArray> reports = result.all();
        // Stops before the last entry, which is the new report and has a length of its own.
        for (qsizetype i = 0; i + 1 < reports.size(); ++i)
            QCOMPARE(reports.at(i).size(), 990);
    }

    void reportHeads_data()
    {
        QTest::addColumn<QString>("message");
        // The marker's own line feed is cut off, so that each row can supply a different line end
        // or none.
        const QString head = QString::fromUtf8(VaqCrashReporter::Marker()).chopped(1);
        QTest::newRow("LF") << QStringLiteral("vorher\n") + head + QStringLiteral("\nnachher");
        QTest::newRow("CR LF") << QStringLiteral("vorher\r\n") + head + QStringLiteral("\r\nnachher");
        QTest::newRow("CR") << QStringLiteral("vorher\r") + head;
        QTest::newRow("first line") << head + QStringLiteral("\nnachher");
    }
    // A message line that looks like a report's head is indented as a continuation, so each
    // report has one head at a line start; making room starts only at such a head.
    void reportHeads()
    {
        QFETCH(QString, message);
        VaqCrashReporter::Report report;
        report.Kind = QStringLiteral("Test");
        report.Message = message;
        const QByteArray marker = VaqCrashReporter::Marker();
        const QByteArray one = VaqCrashReporter::FormatReport(report, {});
        QVERIFY(one.startsWith(marker));
        // The real head is at position 0 with no line feed before it, so a match here would be a
        // second head.
        QCOMPARE(one.count(QByteArray("\n") + marker), 0);
        // Starts at 1 to pass the real head. The marker is searched with its line feed, so a CR or
        // CR LF after the look-alike must have become LF.
        const qsizetype lookAlike = one.indexOf(marker, 1);
        QVERIFY(lookAlike > 0);

        // Room for the text from the look-alike on: the first report goes whole.
        const QByteArray two = one + one;
        // With reports of 1000 bytes and the look-alike at 50, the room is 1950 and a plain cut
        // would fall on 50. The expected result is 1000, the next real head.
        QCOMPARE(VaqCrashReporter::KeepFrom(two, 0, two.size() - lookAlike), one.size());
        // Now the second report fills the room exactly and the 1 asks for one byte more, so
        // nothing can be kept and the result is the end of the text.
        QCOMPARE(VaqCrashReporter::KeepFrom(two, 1, one.size()), two.size());
    }

    // Closing the main form while an answer is outstanding ends the program cleanly.
    void closeDuringSlowAnswer()
    {
        const ProbeRun result = probe(QStringLiteral("close"));
        QVERIFY2(result.exitStatus == QProcess::NormalExit && result.exitCode == 0, qPrintable(result.err));
        // The probe would print this line if the answer were still handled after the form had
        // closed.
        QVERIFY(!result.out.contains(QStringLiteral("Antwort nach dem Schließen")));
        QCOMPARE(result.reports(), 0);
        QVERIFY(!result.reportExists);
    }

    // A start-up step that throws: a report, the message, exit code 1.
    void startupFailure()
    {
        const ProbeRun result = probe(QStringLiteral("startup"));
        // The exception is caught and turned into an exit code, so this is a normal end although a
        // report is written.
        QCOMPARE(result.exitStatus, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains(QStringLiteral("Start fehlgeschlagen")));
        QCOMPARE(result.reports(), 1);
        QVERIFY(result.report.contains("\nArt: Ausnahme beim Start\n"));
    }

    // The client without a signing key says so before any window and ends with exit code 1;
    // that is no crash.
    void missingSigningKey()
    {
        QTemporaryDir folder;
        // The client runs as a copy in an empty folder, so a bugreport.txt found there could only
        // come from this run. The file name is kept, with its extension.
        const QString client = folder.filePath(QFileInfo(QStringLiteral(VAQ_CLIENT_EXE)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(VAQ_CLIENT_EXE), client));
        QProcessEnvironment environment = probeEnvironment();
        // probeEnvironment sets the key, so it is taken out here, which also drops one inherited
        // from the system.
        environment.remove(QStringLiteral("VAQTARN_JWT_KEY"));
        const QString report = folder.filePath(QStringLiteral("bugreport.txt"));
        const ProbeRun result = run(client, {}, report, environment);
        QCOMPARE(result.exitStatus, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("Kein Schlüssel für die Token-Signatur")), qPrintable(result.err));
        QVERIFY(!result.reportExists);
    }
};

VAQ_TEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
