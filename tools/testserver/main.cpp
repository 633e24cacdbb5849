// The test application server as a program: serves the sample data until it is stopped.
#include "lib/FaultOption.h"
#include "lib/TestAppServer.h"

#include "appserver/TvaqJwtKey.h"
#include "types/EvaqFehler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Turns the command line into server options, starts the server and waits in the event loop. Bad
// settings or a failed start end with exit code 1 and a message on stderr.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vaqTestServer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Test application server for vaqTarn, with sample data."));
    parser.addHelpOption();
    const QCommandLineOption portOption({"p", "port"}, "Port to listen on (0: a free one).", "port", "8001");
    const QCommandLineOption iniOption(
        "ini", "Ini file with the token key (section Allgemein, key JwtKey); the environment variable "
               + QString::fromLatin1(VaqJwtKeyEnvironment) + " overrides it.",
        "file", vaqDefaultIniPath());
    const QCommandLineOption certOption("cert", "Certificate (PEM); default: a new self-signed one.", "file");
    const QCommandLineOption keyFileOption("cert-key", "Private key of --cert (PEM, unencrypted).", "file");
    const QCommandLineOption certDirOption("cert-dir", "Folder for the self-signed certificate.", "folder");
    const QCommandLineOption httpOption("http", "Plain HTTP instead of HTTPS.");
    const QCommandLineOption dataOption("data", "Sample-data file (SQL).", "file");
    const QCommandLineOption faultOption(
        "fault", "Misbehave: KIND[:COMMAND[:ARG]] with KIND delay (ARG ms), error (ARG CODE|TEXT), "
                 "http (ARG status), malformed, truncated, drop, dropafter (carried out, then no answer) or nototal "
                 "(the answer lacks MengeGesamt; ARG: only for this Mode). Repeatable.",
        "fault");
    const QCommandLineOption clockOption("clock-offset", "Seconds added to the clock for the token check.",
                                         "seconds", "0");
    parser.addOptions({portOption, iniOption, certOption, keyFileOption, certDirOption, httpOption, dataOption,
                       faultOption, clockOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);

    TestAppServer::Options options;
    QString keySource;
    try {
        options.key = vaqJwtKeyFromConfig(parser.value(iniOption));
        // Only for the printout: this repeats the precedence of the key lookup, environment before
        // ini file, and must change together with it. A variable that is set but empty counts as
        // not set.
        keySource = qEnvironmentVariableIsEmpty(VaqJwtKeyEnvironment)
                        ? QStringLiteral("ini file %1").arg(parser.value(iniOption))
                        : QStringLiteral("environment variable %1").arg(QString::fromLatin1(VaqJwtKeyEnvironment));
    } catch (const EvaqFehler &e) {
        err << e.message() << '\n';
        return 1;
    }
    options.tls = !parser.isSet(httpOption);
    // Options not given yield empty strings, which the server's Options take as "use the default".
    options.certificateFile = parser.value(certOption);
    options.privateKeyFile = parser.value(keyFileOption);
    options.certificateDirectory = parser.value(certDirOption);
    options.sqlFile = parser.value(dataOption);
    // True when exactly one of the two is given. With neither, the server makes its own
    // certificate.
    if (options.certificateFile.isEmpty() != options.privateKeyFile.isEmpty()) {
        err << "--cert and --cert-key go together\n";
        return 1;
    }

    // Declared after app, so it is destroyed before it when main returns.
    TestAppServer server(options);
    // Faults and clock offset are set before start(), so they already apply to the first request.
    // By the help text's form, "delay:TestRowInsert:500" answers that command 500 ms late. The
    // first text that does not parse ends the program.
    for (const QString &text : parser.values(faultOption)) {
        QString error;
        const auto fault = parseFaultOption(text, &error);
        if (!fault) {
            err << error << '\n';
            return 1;
        }
        server.addFault(*fault);
    }
    // With 3600, for example, tokens are checked as if it were one hour later.
    server.setClockOffset(parser.value(clockOption).toLongLong());

    bool portOk = false;
    const int port = parser.value(portOption).toInt(&portOk);
    // The range must be checked before the cast to quint16: 65536 would wrap to 0 and silently
    // pick a free port.
    if (!portOk || port < 0 || port > 65535) {
        err << "Invalid port " << parser.value(portOption) << '\n';
        return 1;
    }
    // The result is the port actually bound, so 0 means failure even when port 0 was asked for.
    if (server.start(quint16(port)) == 0) {
        err << "Cannot start: " << server.errorString() << '\n';
        return 1;
    }
    // Taken from the running server, not from the option, because with port 0 the real port is
    // known only now.
    out << "URL:         " << server.url().toString() << '\n';
    out << "Certificate: " << (options.tls ? server.certificatePath() : QStringLiteral("(plain HTTP)")) << '\n';
    out << "Key from:    " << keySource << '\n';
    out << "Commands:    " << server.commandNames().join(QStringLiteral(", ")) << '\n';
    // exec() blocks until the program quits; without the flush a script waiting for the URL could
    // see nothing, as the text would stay in the stream's buffer.
    out.flush();
    // Requests are answered on the server's own thread; this loop keeps the process, and with it
    // the server, alive.
    return app.exec();
}
