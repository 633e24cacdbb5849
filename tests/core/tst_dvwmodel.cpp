/*
 * Drives the document-file model against a test application server and compares four views of an
 * operation: the handler's arguments, the requests the server logged, the rows in its dokument
 * table, and the messages and busy phases in m_appl->seq. init() gives a test a fresh folder,
 * application and model, while server and database last for the whole class, so stored uploads
 * outlive the test that made them. A typical test loads a list, adds a fault, clears both logs,
 * starts the operation and waits until the handler has run and busy is 0.
 */
#include "VaqErgebnisSpy.h"
#include "VaqTestAppl.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnDvwModel.h"

#include "appserver/AppServerTransport.h"
#include "os/TvaqFileFunctions.h"
#include "table/Table.h"
#include "table/TableItemModel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace {

// A file that cannot be opened gives a marker text instead of an empty array. blobOf() returns an
// empty array when there is no row, so comparing the two cannot succeed just because both the copy
// and the row are missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True when the file could be opened and write() accepted all the bytes; write() returns -1 on an
// error, which never equals a size. Existing content is replaced. QFile creates no folders, so the
// parent folder has to exist.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 512 bytes: 0 to 255, then the same again. The zero bytes at positions 0 and 256 would expose
// handling as zero-terminated text, and the bytes from 128 up would expose a text conversion on
// the way.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
    return bytes;
}

// Encodes a generated picture in memory, so the test needs no image file. With 120 by 80 pixels
// the red value reaches at most 119 * 2 = 238 and the green one 79 * 3 = 237; both fit a colour
// byte, and the blue one is cut to that range by the remainder.
QByteArray realJpeg()
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

// The document-file model against the test application server.
class TestDvwModel : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration: the model before the application
    // whose pointer it was given, then the folder, and the server last. Keep this order when
    // adding members.
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<vaqtest::TestAppl> m_appl;
    std::unique_ptr<TvaqTarnDvwModel> m_model;

    TestAppServer &server() { return m_fixture.server(); }
    // Ends in a slash, as the result of vaqTempFolder() does, so the two can be compared and a
    // file name appended directly. init() sets the same path without the slash.
    QString folder() const { return m_dir->filePath(QStringLiteral("private")) + u'/'; }

    // Changes what the model is pointed at without loading anything. The list in memDVW can
    // therefore still belong to another business case afterwards, a state that
    // uploadOntoTheListRead() produces on purpose.
    void setDaten(TDvwDatenTyp typ, const QString &kreis, const QString &nr, const QString &art = QString())
    {
        m_model->SetDvwDatenTyp(typ);
        m_model->DvwCurrentDaten = {kreis, nr, art, 0};
    }

    // Loads the list of a business case; whether it was read.
    bool loadList(const QString &kreis, const QString &nr)
    {
        setDaten(TDvwDatenTyp::dtDvw4Gf, kreis, nr);
        // The optional separates "no answer yet" from "answered with false". A failed read and a
        // time-out both return false. Waiting for busy == 0 as well lets a caller clear seq
        // afterwards without entries of this load still following.
        std::optional<bool> gelesen;
        m_model->LadeDvwDokList4CurrentDatenAsync([&](bool ok) { gelesen = ok; });
        return QTest::qWaitFor([&] { return gelesen && m_appl->busy == 0; }, 10000) && *gelesen;
    }

    // Runs a preview preparation to its end; the number of handler calls.
    int prepare()
    {
        // Returns -1 if no handler call came in time, otherwise the count, so that comparing with
        // 1 also catches a handler called twice. The handler may already run inside the call, as
        // it does for an empty list.
        int calls = 0;
        m_model->LadeDvwDokumente4PreviewAsync([&] { ++calls; });
        if (!QTest::qWaitFor([&] { return calls > 0 && m_appl->busy == 0; }, 10000))
            return -1;
        return calls;
    }

    // Reads the stored bytes directly from the database, past the model and its download command,
    // so a downloaded copy is compared with an independent source. A missing row and an empty blob
    // both give an empty array.
    QByteArray blobOf(const QString &guid)
    {
        const auto rows = server().query(QStringLiteral("SELECT dv_blob FROM dokument WHERE vaqGuid = ?"), {guid});
        return rows.isEmpty() ? QByteArray() : rows.first().value(0).toByteArray();
    }

    // Searches through memDVWTemp and so leaves the positioning of memDVW to the test. The text
    // "<no row>" keeps a document that is not listed apart from a listed one whose LocalFileName
    // is empty.
    QString localFileName(const QString &guid)
    {
        if (!m_model->memDVWTemp->locate(QStringLiteral("vaqGuid"), guid))
            return QStringLiteral("<no row>");
        return m_model->memDVWTemp->field(QStringLiteral("LocalFileName"))->asString();
    }

    // The Guid of each logged download request in the order of the log, repeats included.
    // Comparing the list therefore checks the order of the downloads and that no file was fetched
    // twice.
    QStringList downloadedGuids()
    {
        QStringList guids;
        for (const LoggedRequest &r : server().requests(QStringLiteral("DvwGetDokument")))
            guids << r.params.text(QStringLiteral("Guid"));
        return guids;
    }

    // Uploads one stream to the current business case or article; the handler's arguments.
    QPair<bool, QString> upload(const QString &name, const QByteArray &bytes)
    {
        // QBuffer needs a modifiable array, hence the copy. Array, buffer and result are locals
        // that the running upload refers to, which is why the function waits here for the answer
        // instead of returning at once.
        QByteArray data = bytes;
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        std::optional<QPair<bool, QString>> result;
        m_model->AddDvwDok4CurrentDaten(name, &stream,
                                        [&](bool ok, const QString &text) { result = QPair<bool, QString>(ok, text); });
        // The text "no answer" comes from this helper, so a time-out in the test can be told apart
        // from a failure text delivered by the model.
        if (!QTest::qWaitFor([&] { return result && m_appl->busy == 0; }, 10000))
            return {false, QStringLiteral("no answer")};
        return *result;
    }

    // Creates files below upload/ and returns their paths in the order of the names. A name
    // starting with "fehlt" gets a path but no file. The content begins with the name, so files of
    // different names differ: "Vier.pdf" gives 8 + 2000 = 2008 bytes. A subfolder in a name must
    // be created by the caller.
    QStringList writeFiles(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = m_dir->filePath(QStringLiteral("upload/") + name);
            if (!name.startsWith(u"fehlt"))
                writeFile(path, name.toUtf8() + QByteArray(2000, 'x'));
            paths << path;
        }
        return paths;
    }

    // Counts entries equal to the whole text, unlike the filter() calls in the tests, which find a
    // text anywhere in an entry. Thus count("start") gives the number of busy phases begun since
    // seq was last cleared.
    int count(const QString &entry) const { return int(m_appl->seq.count(entry)); }

    // One business case can hold several rows of the same name, because an upload adds a row
    // instead of replacing one. The lost-answer tests rely on this count. value(0) yields a
    // default when there is no element, so an empty result becomes 0.
    int rowsOnServer(const QString &gfNr, const QString &name)
    {
        return server()
            .query(QStringLiteral("SELECT COUNT(*) FROM dokument WHERE dv_gfnr = ? AND dv_bez = ?"), {gfNr, name})
            .value(0)
            .value(0)
            .toInt();
    }

private Q_SLOTS:
    // The certificate path is asked for after the server has started and passed to the transport
    // before the first test sends a request. If the start fails, the server's error text is shown.
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
    }

    // The temporary folder is a static setting and still names the last test's folder at this
    // point, because cleanup() leaves it alone. It is reset here once, after the last test.
    void cleanupTestCase()
    {
        TvaqFileFunctions::setTempFolder(QString());
        TvaqAppServerFunctions::Finalize();
    }

    // Replacing m_dir deletes the previous test's folder, since QTemporaryDir removes its content
    // on destruction. Only upload/ is created here; the private folder is merely named.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("upload")));
        TvaqFileFunctions::setTempFolder(m_dir->filePath(QStringLiteral("private")));
        m_appl = std::make_unique<vaqtest::TestAppl>(m_fixture.iniPath());
        m_appl->logIn(11, QStringLiteral("01"), QStringLiteral("LAGER1"));
        m_model = std::make_unique<TvaqTarnDvwModel>(nullptr, m_appl.get());
        // Comes last, so that requests made during the set-up do not count in the test. Faults are
        // cleared too: the server outlives the test, and a fault without a times limit would
        // otherwise still act on the next one.
        server().clearRequests();
        server().clearFaults();
    }

    void cleanup()
    {
        // Let answers still under way arrive while the model and the application exist.
        QVERIFY(QTest::qWaitFor([&] { return m_appl->busy == 0; }, 5000));
        // The model works with the pointer it got from the application object, so it has to go
        // first. In freedWithABusyPhaseOpen() the model is already gone by now, and reset() on an
        // empty pointer does nothing.
        m_model.reset();
        m_appl.reset();
    }

    // The test sets the keys of a business case and of an article in all rows, so the type alone
    // decides which command is sent.
    void listLoads_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("subHeader");
        QTest::addColumn<QStringList>("guids");
        // The expected header is GfKreis directly followed by GfNr: "AB" and "AB240501" give
        // "ABAB240501". For an article it is the article number alone.
        QTest::newRow("business case") << int(TDvwDatenTyp::dtDvw4Gf) << "DvwGetDokList4GF" << "ABAB240501"
                                       << QStringList{vaqtest::dokumentGuid(1), vaqtest::dokumentGuid(2), vaqtest::dokumentGuid(6)};
        QTest::newRow("article") << int(TDvwDatenTyp::dtdvw4Artikel) << "DvwGetDokList4Artikel" << "6001"
                                 << QStringList{vaqtest::dokumentGuid(4), vaqtest::dokumentGuid(5)};
        QTest::newRow("unknown: nothing, no handler") << int(TDvwDatenTyp::dtUnknown) << "" << "" << QStringList();
    }
    void listLoads()
    {
        QFETCH(int, typ);
        QFETCH(QString, command);
        QFETCH(QString, subHeader);
        QFETCH(QStringList, guids);
        setDaten(TDvwDatenTyp(typ), QStringLiteral("AB"), QStringLiteral("AB240501"), QStringLiteral("6001"));
        int calls = 0;
        bool gelesen = false;
        m_model->LadeDvwDokList4CurrentDatenAsync([&](bool ok) {
            ++calls;
            gelesen = ok;
        });
        // Checked before the event loop runs again: from the moment a load starts until its answer
        // is in, no list counts as read.
        QVERIFY(!m_model->DvwListeGelesen());
        if (command.isEmpty()) {
            // With an unknown type nothing will happen that could be waited for. The pause gives
            // an unwanted request or handler call time to show up.
            QTest::qWait(200);
            QCOMPARE(calls, 0);
            QVERIFY(server().requests().isEmpty());
            QCOMPARE(m_model->SubHeaderText(), QString());
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return calls == 1 && m_appl->busy == 0; }, 10000));
        QVERIFY(gelesen);
        QVERIFY(m_model->DvwListeGelesen());
        const LoggedRequest request = *server().lastRequest();
        QCOMPARE(request.command, command);
        if (TDvwDatenTyp(typ) == TDvwDatenTyp::dtDvw4Gf) {
            QCOMPARE(request.params.text(QStringLiteral("GfKreis")), QStringLiteral("AB"));
            QCOMPARE(request.params.text(QStringLiteral("GfNr")), QStringLiteral("AB240501"));
            QVERIFY(request.params.boolean(QStringLiteral("IncludeFileDateTime")));
        } else {
            // The article list takes the article number as its single parameter. The business case
            // keys are set in the model as well and must not be sent along.
            QCOMPARE(request.params.list.size(), 1);
            QCOMPARE(request.params.text(QStringLiteral("ArtNr")), QStringLiteral("6001"));
        }
        QCOMPARE(m_model->SubHeaderText(), subHeader);
        Table *dvw = m_model->memDVW;
        QStringList loaded;
        for (dvw->first(); !dvw->eof(); dvw->next()) {
            loaded << dvw->field(QStringLiteral("vaqGuid"))->asString();
            QVERIFY(dvw->field(QStringLiteral("FileTimeStamp"))->asDateTime().isValid());
            // Listing creates no local copy. LocalFileName stays null until a preview preparation
            // fills it.
            QVERIFY(dvw->field(QStringLiteral("LocalFileName"))->isNull());
        }
        QCOMPARE(loaded, guids);
        // memDVWTemp is a second cursor on the same list and must see as many rows as memDVW.
        QCOMPARE(m_model->memDVWTemp->recordCount(), guids.size());
    }

    // The function code chosen from GfNr, and the parameters of an upload in their order.
    void functionCode_data()
    {
        // The first two letters decide, and case matters: "AB999901" gives GLI and "BS999901"
        // gives GWE, while "RE1" and "ab1" give an empty code. An article upload has an empty GfNr
        // and so an empty code too.
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<QString>("code");
        QTest::newRow("AB: delivery note") << "AB999901" << "" << "GLI";
        QTest::newRow("BS: goods receipt") << "BS999901" << "" << "GWE";
        QTest::newRow("other business case") << "RE1" << "" << "";
        QTest::newRow("article") << "" << "6001" << "";
        QTest::newRow("lower case") << "ab1" << "" << "";
    }
    void functionCode()
    {
        QFETCH(QString, gfNr);
        QFETCH(QString, artNr);
        QFETCH(QString, code);
        QCOMPARE(TvaqTarnDvwModel::DvwFunktionKz(gfNr), code);
        // The list the upload goes to is read first: the article's when GfNr is empty.
        setDaten(gfNr.isEmpty() ? TDvwDatenTyp::dtdvw4Artikel : TDvwDatenTyp::dtDvw4Gf, gfNr.left(2), gfNr, artNr);
        // Loaded by hand, because loadList() handles business cases only and the article row needs
        // the article list. An upload onto a list that was not read is refused before it is sent.
        std::optional<bool> gelesen;
        m_model->LadeDvwDokList4CurrentDatenAsync([&](bool ok) { gelesen = ok; });
        QVERIFY(QTest::qWaitFor([&] { return gelesen && m_appl->busy == 0; }, 10000));
        QVERIFY(*gelesen);
        // The row's tag makes the name unique, for example "Code-article.txt". Earlier uploads
        // stay in the database, and the query below selects by name and expects exactly one row.
        const QString name = QStringLiteral("Code-%1.txt").arg(QTest::currentDataTag());
        QCOMPARE(upload(name, "x"), (QPair<bool, QString>(true, QStringLiteral("Upload erfolgreich"))));
        const LoggedRequest request = *server().lastRequest(QStringLiteral("DvwAddDokument"));
        QStringList names;
        for (const auto &p : request.params.list)
            names << p.first;
        // Compared as a list, so a missing, additional or reordered parameter fails the test. The
        // code is then checked twice, in the request and in the stored row.
        QCOMPARE(names, (QStringList{"DvwFunktionKz", "GfKreis", "GfNr", "ArtNr", "FileName", "Blob"}));
        QCOMPARE(request.params.text(QStringLiteral("DvwFunktionKz")), code);
        const auto rows = server().query(QStringLiteral("SELECT dv_funktionkz FROM dokument WHERE dv_bez = ?"), {name});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(0).toString(), code);
    }

    // Every byte value, and a real picture, arrive unchanged in the server's database and
    // come back unchanged from the download.
    void binaryRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("all byte values") << allByteValues();
        QTest::newRow("jpeg") << realJpeg();
    }
    void binaryRoundTrip()
    {
        // Both data rows upload to the same business case, so the second run finds the first one's
        // document in the list as well. The tag in the name and later the Guid pick out the right
        // one.
        QFETCH(QByteArray, bytes);
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240077")));
        m_appl->seq.clear();
        const QString name = QStringLiteral("Bytes-%1.bin").arg(QTest::currentDataTag());
        QCOMPARE(upload(name, bytes).first, true);
        // A single upload opens two nested phases: its own, in which the message appears, and the
        // command's inside it. The success message follows after both have ended.
        QCOMPARE(m_appl->seq, (QStringList{"start", "I:Dvw Dokument speichern ...", "start", "end", "end",
                                           "I:Upload erfolgreich"}));
        const auto rows = server().query(QStringLiteral("SELECT dv_blob, vaqGuid FROM dokument WHERE dv_bez = ?"), {name});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(0).toByteArray(), bytes);

        // The uploaded row is not in the list loaded above, so the list is read again before the
        // row can be located.
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240077")));
        // LadeDvwDokumentAsync() takes no key; the download is for the current row of memDVW. The
        // cursor therefore has to stand on the uploaded document first.
        QVERIFY(m_model->memDVW->locate(QStringLiteral("vaqGuid"), rows.first().value(1)));
        std::optional<bool> success;
        QByteArray downloaded;
        m_model->LadeDvwDokumentAsync([&](bool ok, QIODevice *stream) {
            success = ok;
            // The handler receives a bare pointer without ownership, so the bytes are copied out
            // before it returns.
            downloaded = stream->readAll();
        });
        QVERIFY(QTest::qWaitFor([&] { return success.has_value(); }, 10000));
        QVERIFY(*success);
        QCOMPARE(downloaded, bytes);
        QVERIFY(m_appl->seq.contains(QStringLiteral("I:Lade Dokument ...")));
    }

    void downloadFailure()
    {
        server().addFault({ServerFault::Kind::ErrorEnvelope, QStringLiteral("DvwGetDokument")});
        std::optional<bool> success;
        // Starts at -1, so the 0 expected below can only come from the handler. It shows that a
        // failed download still passes a stream object, an empty one, and no null pointer.
        qint64 size = -1;
        m_model->LadeDvwDokumentAsync([&](bool ok, QIODevice *stream) {
            success = ok;
            size = stream->size();
        });
        QVERIFY(QTest::qWaitFor([&] { return success.has_value() && m_appl->busy == 0; }, 10000));
        QVERIFY(!*success);
        QCOMPARE(size, 0);
    }

    void uploadFailure()
    {
        // The fault applies to the upload command alone, so the list the upload depends on can
        // still be loaded.
        ServerFault fault{ServerFault::Kind::ErrorEnvelope, QStringLiteral("DvwAddDokument")};
        fault.errorCode = QStringLiteral("X17");
        fault.errorText = QStringLiteral("Gesperrt");
        server().addFault(fault);
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240077")));
        m_appl->seq.clear();
        // The handler's text joins code and text of the server's error with " - ".
        QCOMPARE(upload(QStringLiteral("Abgelehnt.txt"), "x"),
                 (QPair<bool, QString>(false, QStringLiteral("X17 - Gesperrt"))));
        // The first three entries are the same as in a successful upload: start, message, start.
        // The error is reported inside the command's phase and the warning after both have ended.
        // An error answer is a definite result, so no read-back phase appears here.
        QCOMPARE(m_appl->seq.mid(3), (QStringList{"E:Gesperrt", "end", "end", "W:Fehler bei upload: X17 - Gesperrt"}));
    }

    // Five files on a slow server: at most three uploads there at once, each under its
    // name alone; the missing file is reported and skipped and makes the result false; the
    // batch is one busy phase around the commands' own.
    void multiUpload()
    {
        // Adds no failure, just 250 ms per upload. The delay makes the uploads overlap at the
        // server, without which the limit of three could not be observed.
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwAddDokument"), 250});
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240078")));
        server().clearRequests();
        m_appl->seq.clear();
        const QStringList files = writeFiles({"Eins.pdf", "Zwei.jpg", "fehlt.pdf", "Vier.pdf", "Fuenf.txt"});
        std::optional<bool> result;
        m_model->AddDvwDok4CurrentDatenMulti(files, [&](bool ok) { result = ok; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value() && m_appl->busy == 0; }, 10000));
        QCOMPARE(*result, false);

        const QList<LoggedRequest> sent = server().requests(QStringLiteral("DvwAddDokument"));
        QStringList names;
        int mostOpen = 0;
        for (const LoggedRequest &r : sent) {
            // FileName is the name without the folder, although the batch was given full paths.
            names << r.params.text(QStringLiteral("FileName"));
            // openAtArrival counts the requests already open when this one came in, so one is
            // added for the request itself: the third upload finds 2 open and gives 3.
            mostOpen = qMax(mostOpen, r.openAtArrival + 1);
        }
        // The first three travel together; the fifth file waits for the first answer.
        QCOMPARE(names.size(), 4);
        QCOMPARE(names.last(), QStringLiteral("Fuenf.txt"));
        // The three uploads sent together can arrive in any order, so after the last one has been
        // checked and removed, the others are sorted before the comparison.
        names.removeLast();
        names.sort();
        QCOMPARE(names, (QStringList{"Eins.pdf", "Vier.pdf", "Zwei.jpg"}));
        QCOMPARE(mostOpen, 3);
        const auto stored = server().query(QStringLiteral("SELECT dv_blob FROM dokument WHERE dv_gfnr = 'RE240078' "
                                                          "AND dv_bez = 'Vier.pdf'"));
        // Index 3 is "Vier.pdf", because writeFiles() keeps the path of the missing "fehlt.pdf" at
        // index 2.
        QCOMPARE(stored.value(0).value(0).toByteArray(), readFile(files[3]));
        QCOMPARE(m_appl->seq.first(), QStringLiteral("start"));
        QCOMPARE(m_appl->seq.last(), QStringLiteral("end"));
        // One phase for the batch and one for each of the four commands. Unlike a single upload, a
        // file in a batch opens no further phase of its own; the missing file opens none at all.
        QCOMPARE(count("start"), 1 + 4);
        QCOMPARE(count("end"), 1 + 4);
        QCOMPARE(count("I:Upload erfolgreich"), 4);
        QCOMPARE(m_appl->seq.filter(QStringLiteral("E:")).size(), 1);
        QVERIFY(m_appl->seq.filter(QStringLiteral("E:")).first().contains(u"fehlt.pdf"));
    }

    void multiUploadOfNothing()
    {
        std::optional<bool> result;
        m_model->AddDvwDok4CurrentDatenMulti({}, [&](bool ok) { result = ok; });
        // There is no wait before this line: for an empty list the handler runs inside the call,
        // with false, after a warning and without a busy phase.
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(m_appl->seq, QStringList{"W:Empty FileList"});
        // A null handler is allowed. The size stays 1 afterwards, so without a handler not even
        // the warning is repeated.
        m_model->AddDvwDok4CurrentDatenMulti({}, nullptr);
        QCOMPARE(m_appl->seq.size(), 1);
        QTest::qWait(100);
        QVERIFY(server().requests().isEmpty());
    }

    // Answers that come late are waited for: the batch ends with the last of them, as one
    // busy phase, and every file is stored once.
    void multiUploadWaitsForLateAnswers()
    {
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwAddDokument"), 1200});
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240079")));
        server().clearRequests();
        m_appl->seq.clear();
        std::optional<bool> result;
        // Recorded inside the handler, and the wait below does not ask for busy == 0. The test
        // thus shows that the batch has closed its phase before it calls the handler. The -1
        // stands for a handler that never ran.
        int busyAtEnd = -1;
        m_model->AddDvwDok4CurrentDatenMulti(writeFiles({"Spaet1.pdf", "Spaet2.pdf"}), [&](bool ok) {
            result = ok;
            busyAtEnd = m_appl->busy;
        });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        QCOMPARE(*result, true);
        QCOMPARE(busyAtEnd, 0);
        QCOMPARE(count("I:Upload erfolgreich"), 2);
        QCOMPARE(m_appl->seq.filter(QStringLiteral("E:")), QStringList());
        QCOMPARE(m_appl->seq.last(), QStringLiteral("end"));
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), 2);
        const auto stored = server().query(QStringLiteral("SELECT dv_bez FROM dokument WHERE dv_gfnr = 'RE240079' "
                                                          "ORDER BY dv_bez"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.value(0).value(0).toString(), QStringLiteral("Spaet1.pdf"));
        QCOMPARE(stored.value(1).value(0).toString(), QStringLiteral("Spaet2.pdf"));
    }

    // An upload whose answer is lost: the list of its business case is read back. One row of
    // the name more than listed before is the upload (a lasting info, no "Upload erfolgreich"),
    // as many as before is not; a failed read decides nothing. Sent once in every case; the user
    // gets exactly one result and never the transport's text as an error; the busy phases balance.
    void uploadOutcomeUnknown_data()
    {
        // The column stored says what the database holds, success what the handler is told. They
        // differ in the last row alone: the file is stored, but with the read-back failing the
        // model cannot know it and reports failure. Each row has a business case of its own, so
        // its row count starts at 0.
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("transport"); // the transport's text begins so
        const QString fehler = QStringLiteral("E:") + cTarnStandUnbekannt;
        const QString nicht = QStringLiteral("E:") + cTarnNichtAusgefuehrt;
        const QString doch = QStringLiteral("I:") + cTarnDochAusgefuehrt;
        QTest::newRow("dropped after storing") << "RE240111" << int(ServerFault::Kind::DropAfterCommand) << 0 << false << true << true
                                               << doch << "Verbindung";
        // The server answers after 1500 ms while the test sets the transport's limit to 500 ms.
        // The client gives up although the row is already stored.
        QTest::newRow("time-out after storing") << "RE240112" << int(ServerFault::Kind::None) << 1500 << false << true << true
                                                << doch << "Zeitüberschreitung";
        QTest::newRow("dropped before storing") << "RE240113" << int(ServerFault::Kind::DropConnection) << 0 << false << false << false
                                                << nicht << "Verbindung";
        QTest::newRow("read-back fails") << "RE240114" << int(ServerFault::Kind::DropAfterCommand) << 0 << true << true << false
                                         << fehler << "Verbindung";
    }
    void uploadOutcomeUnknown()
    {
        QFETCH(QString, gfNr);
        QFETCH(int, kind);
        QFETCH(int, delayMs);
        QFETCH(bool, listFails);
        QFETCH(bool, stored);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QString, transport);
        QVERIFY(loadList(QStringLiteral("RE"), gfNr));
        const QString name = QStringLiteral("Packliste.pdf");
        // The first upload works normally and puts one row of this name on the server. A read-back
        // that merely asked whether the name exists would then take a lost second upload for a
        // successful one.
        QCOMPARE(upload(name, "erste").first, true);
        // Loading again brings the first upload into the list, so the model starts from 1 listed
        // row. After the lost answer, 2 rows on the server mean the second upload was carried out,
        // and 1 row means it was not.
        QVERIFY(loadList(QStringLiteral("RE"), gfNr));
        QCOMPARE(m_model->memDVW->recordCount(), 1);
        QCOMPARE(rowsOnServer(gfNr, name), 1);

        ServerFault fault{ServerFault::Kind(kind), QStringLiteral("DvwAddDokument"), delayMs};
        server().addFault(fault);
        // Added after the loads above, so it hits the read-back and not the lists the test itself
        // needs.
        if (listFails)
            server().addFault({ServerFault::Kind::ErrorEnvelope, QStringLiteral("DvwGetDokList4GF")});
        if (delayMs > 0)
            AppServerTransport::setDefaultTimeout(500);
        server().clearRequests();
        m_appl->seq.clear();
        vaqtest::ErgebnisSpy spy(*m_appl);
        const QPair<bool, QString> result = upload(name, "zweite");
        // The limit is a static setting shared by later tests. It is put back before the first
        // comparison, because a failing QCOMPARE leaves the function at once.
        AppServerTransport::setDefaultTimeout(0);
        QCOMPARE(result.first, success);
        QCOMPARE(rowsOnServer(gfNr, name), stored ? 2 : 1);
        // The upload is not repeated after a lost answer, since a repetition could store the file
        // a second time.
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), 1);
        const auto readBack = server().lastRequest(QStringLiteral("DvwGetDokList4GF"));
        // lastRequest() may have no request to return, so its presence is checked before it is
        // dereferenced.
        QVERIFY(readBack);
        QCOMPARE(readBack->params.text(QStringLiteral("GfNr")), gfNr);
        QCOMPARE(spy.Fehler(transport), QString());
        // The expression drops the "start" and "end" entries and keeps infos, warnings and errors.
        // The last of these must be the verdict on the upload; its long text is the file name.
        QCOMPARE(m_appl->seq.filter(QRegularExpression(QStringLiteral("^[IWE]:"))).last(), message);
        QCOMPARE(spy.Meldungen.last().Lang, name);
        QVERIFY(m_appl->seq.filter(QStringLiteral("Upload erfolgreich")).isEmpty());
        QVERIFY(m_appl->seq.filter(QStringLiteral("Fehler bei upload")).isEmpty());
        QVERIFY(m_appl->seq.filter(QStringLiteral("W:")).isEmpty());
        QCOMPARE(count("start"), count("end"));
        QCOMPARE(m_model->memDVW->recordCount(), 1); // the read-back leaves the list as it was
    }

    // Two files of one name in a batch, both answers lost, one of them stored: the rows read
    // back count one upload, not two. The second waits until the first is decided.
    void sameNameTwiceInABatch_data()
    {
        // One upload of the two is stored in both rows, so the batch result is false either way.
        // What changes is which of the two files the single stored row is credited to.
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<bool>("firstStored");
        QTest::newRow("first stored") << "RE240115" << true;
        QTest::newRow("second stored") << "RE240116" << false;
    }
    void sameNameTwiceInABatch()
    {
        QFETCH(QString, gfNr);
        QFETCH(bool, firstStored);
        QVERIFY(loadList(QStringLiteral("RE"), gfNr));
        const QString name = QStringLiteral("Gleich.pdf");
        // Two files of one name need two folders. writeFiles() does not create "b", so it has to
        // exist before.
        QDir().mkpath(m_dir->filePath(QStringLiteral("upload/b")));
        const QStringList files = writeFiles({name, QStringLiteral("b/") + name});
        const auto stored = ServerFault::Kind::DropAfterCommand;
        const auto lost = ServerFault::Kind::DropConnection;
        // Each fault applies once and they are used up in the order added, the first by the first
        // upload. With the first stored, its read-back finds 1 row against 0 listed and counts it
        // as done; the second finds the same 1 row, already credited, and is not carried out. With
        // the second stored, the read-backs find 0 and then 1.
        for (const ServerFault::Kind kind : {firstStored ? stored : lost, firstStored ? lost : stored}) {
            ServerFault fault{kind, QStringLiteral("DvwAddDokument"), 0};
            fault.times = 1;
            server().addFault(fault);
        }
        server().clearRequests();
        vaqtest::ErgebnisSpy spy(*m_appl);
        std::optional<bool> result;
        m_model->AddDvwDok4CurrentDatenMulti(files, [&](bool ok) { result = ok; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value() && m_appl->busy == 0; }, 15000));
        QCOMPARE(*result, false);
        QCOMPARE(rowsOnServer(gfNr, name), 1);
        // The transport's text may appear as the busy text during a read-back. The loop below
        // makes sure that it does not reach the user as an error.
        QVERIFY(spy.BusyTexte.filter(QStringLiteral("Verbindung")).size() >= 2); // both read-backs' cause
        for (const vaqtest::ErgebnisSpy::Meldung &m : spy.Meldungen)
            QVERIFY2(m.Typ != TvaqProtocolType::ptFehler || !(m.Kurz + m.Lang).contains(u"Verbindung"),
                     qPrintable(m.Kurz + u'|' + m.Lang));
        // The second file is sent once the first one's read-back has answered.
        QStringList order;
        for (const LoggedRequest &r : server().requests())
            order << r.command;
        // Had both files been sent together, two uploads would stand before the first list
        // request. The alternating order shows that files of one name are handled one after the
        // other.
        QCOMPARE(order, (QStringList{"DvwAddDokument", "DvwGetDokList4GF", "DvwAddDokument", "DvwGetDokList4GF"}));
        QStringList results;
        // Leaves out the ordinary infos and keeps errors, warnings and the info that an upload was
        // carried out after all, so that exactly one verdict per file remains.
        for (const vaqtest::ErgebnisSpy::Meldung &m : spy.Meldungen)
            if (m.Typ != TvaqProtocolType::ptInfo || m.Kurz == cTarnDochAusgefuehrt)
                results << m.Kurz + QStringLiteral(" | ") + m.Lang;
        const QString doch = cTarnDochAusgefuehrt + QStringLiteral(" | ") + name;
        const QString nicht = cTarnNichtAusgefuehrt + QStringLiteral(" | ") + name;
        QCOMPARE(results, firstStored ? (QStringList{doch, nicht}) : (QStringList{nicht, doch}));
    }

    // An upload is decided after a lost answer by the list it was sent onto: without a list
    // read for its business case (never loaded, the last load failed and left it empty, the
    // list of another one) nothing is sent and the user is told why; with "Packliste" listed
    // once, an upload of that name lost before the server stored it is not carried out.
    void uploadOntoTheListRead_data()
    {
        QTest::addColumn<QString>("list"); // read, failed, never, other
        QTest::addColumn<bool>("batch");
        // Four states of the list, each with a single upload and with a batch, give eight rows.
        // Both ways of uploading must follow the same rule.
        for (const bool batch : {false, true}) {
            const char *how = batch ? "batch" : "single";
            QTest::addRow("list read, %s", how) << "read" << batch;
            QTest::addRow("reload failed, %s", how) << "failed" << batch;
            QTest::addRow("never loaded, %s", how) << "never" << batch;
            QTest::addRow("another business case's list, %s", how) << "other" << batch;
        }
    }
    void uploadOntoTheListRead()
    {
        QFETCH(QString, list);
        QFETCH(bool, batch);
        const QString gfNr = QStringLiteral("AB240501");
        const QString name = QStringLiteral("Packliste");
        // The server's data already holds one "Packliste" for this business case. The counts
        // further down depend on it, and no variant of this test adds another.
        QCOMPARE(rowsOnServer(gfNr, name), 1);
        if (list != u"never")
            QVERIFY(loadList(QStringLiteral("AB"), list == u"other" ? QStringLiteral("AB240502") : gfNr));
        if (list == u"failed") {
            server().addFault({ServerFault::Kind::ErrorEnvelope, QStringLiteral("DvwGetDokList4GF")});
            QVERIFY(!loadList(QStringLiteral("AB"), gfNr));
            // Removes the list fault after the failed reload, so that only the upload fault added
            // below is in force during the upload.
            server().clearFaults();
        }
        // Needed after loading too: in the variant "other" the model still points at AB240502.
        // Switching the keys makes the loaded list count as not read for the new business case.
        setDaten(TDvwDatenTyp::dtDvw4Gf, QStringLiteral("AB"), gfNr);
        QCOMPARE(m_model->DvwListeGelesen(), list == u"read");
        // Set in all variants. Where no list was read it must remain unused, because the upload
        // ends before a request is sent.
        server().addFault({ServerFault::Kind::DropConnection, QStringLiteral("DvwAddDokument")});
        server().clearRequests();
        m_appl->seq.clear();
        vaqtest::ErgebnisSpy spy(*m_appl);
        // Starts as true, so the check below cannot pass on the initial value.
        bool success = true;
        if (batch) {
            std::optional<bool> result;
            m_model->AddDvwDok4CurrentDatenMulti(writeFiles({name}), [&](bool ok) { result = ok; });
            QVERIFY(QTest::qWaitFor([&] { return result && m_appl->busy == 0; }, 10000));
            success = *result;
        } else {
            success = upload(name, "zweite").first;
        }
        QVERIFY(!success);
        QCOMPARE(rowsOnServer(gfNr, name), 1);
        QCOMPARE(count("start"), count("end"));
        if (list == u"read") {
            // One row was listed before and the read-back finds one row again: the upload was not
            // carried out. Had the listed row been ignored, the old file would have passed for the
            // new one.
            QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), 1);
            QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngNichtAusgefuehrt));
            QCOMPARE(spy.Fehler(QStringLiteral("Verbindung")), QString());
            return;
        }
        // A refused upload leaves no request, no busy phase and a single message: an error with
        // the reason as short text and the file name as long text.
        QCOMPARE(server().requests(QStringLiteral("DvwAddDokument")).size(), 0);
        QCOMPARE(spy.Meldungen.size(), 1);
        QCOMPARE(spy.Meldungen[0].Typ, TvaqProtocolType::ptFehler);
        QCOMPARE(spy.Meldungen[0].Kurz,
                 QStringLiteral("Die Dateiliste konnte nicht vom Server gelesen werden: die Datei wurde nicht hochgeladen"));
        QCOMPARE(spy.Meldungen[0].Lang, name);
        QCOMPARE(count("start"), 0);
    }

    // A model freed while a busy phase of its own is open ends it: an upload, a batch, a
    // preview waiting for a download, an upload whose lost answer is being read back.
    void freedWithABusyPhaseOpen_data()
    {
        // These operations hold phases of the model's own around those of the commands. Freeing
        // the model has to end its own ones, while a command's phase may last until its answer.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("awaited"); // the command under way when the model goes
        QTest::newRow("upload") << "upload" << "DvwAddDokument";
        QTest::newRow("batch") << "batch" << "DvwAddDokument";
        QTest::newRow("preview") << "preview" << "DvwGetDokument";
        QTest::newRow("upload read back") << "readback" << "DvwGetDokList4GF";
    }
    void freedWithABusyPhaseOpen()
    {
        QFETCH(QString, operation);
        QFETCH(QString, awaited);
        // The preview needs files; the uploads go to a business case of their own.
        if (operation == u"preview")
            QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        else
            QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240121")));
        if (operation == u"readback")
            server().addFault({ServerFault::Kind::DropConnection, QStringLiteral("DvwAddDokument")});
        // The answer of the awaited command is held back for 600 ms, which leaves time to free the
        // model while the request is at the server.
        server().addFault({ServerFault::Kind::None, awaited, 600});
        server().clearRequests();
        m_appl->seq.clear();
        // Array and buffer belong to the test function and therefore outlive the model, which may
        // hold the stream while the upload runs.
        QByteArray data("Inhalt");
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        int handlers = 0;
        if (operation == u"batch")
            m_model->AddDvwDok4CurrentDatenMulti(writeFiles({QStringLiteral("Frei.pdf")}), [&](bool) { ++handlers; });
        else if (operation == u"preview")
            m_model->LadeDvwDokumente4PreviewAsync([&] { ++handlers; });
        else
            m_model->AddDvwDok4CurrentDaten(QStringLiteral("Frei.pdf"), &stream, [&](bool, const QString &) { ++handlers; });
        // For the read-back this waits until the upload has been dropped and the list request has
        // arrived, so the model is freed in that later stage.
        QVERIFY(QTest::qWaitFor([&] { return !server().requests(awaited).isEmpty(); }, 5000));
        QVERIFY(m_appl->busy > 0);
        m_model.reset();
        // The application outlives the model here, so it can still receive the late answer and
        // bring the count down to 0. The short pause after it would reveal a further change or a
        // late handler call.
        QVERIFY(QTest::qWaitFor([&] { return m_appl->busy == 0; }, 5000));
        QTest::qWait(50);
        QCOMPARE(m_appl->busy, 0);
        QCOMPARE(count("start"), count("end"));
        // Freeing the model calls no handler, unlike a preparation that is replaced by a list
        // load, whose handler does run.
        QCOMPARE(handlers, 0);
    }

    // A single upload answered while a multi-file upload runs ends the busy phase it began.
    void singleUploadDuringMultiUpload()
    {
        // The first upload to arrive gets this short delay, later ones the 900 ms of the next
        // fault. The single upload is thus answered while the batch is still waiting.
        ServerFault quick{ServerFault::Kind::None, QStringLiteral("DvwAddDokument"), 300};
        quick.times = 1;
        server().addFault(quick);
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwAddDokument"), 900});
        QVERIFY(loadList(QStringLiteral("RE"), QStringLiteral("RE240080")));
        server().clearRequests();
        QByteArray data("Einzeln");
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        std::optional<bool> single;
        m_model->AddDvwDok4CurrentDaten(QStringLiteral("Einzeln.txt"), &stream, [&](bool ok, const QString &) { single = ok; });
        // The batch starts once the single upload has reached the server. Otherwise a file of the
        // batch could use up the one short delay.
        QVERIFY(QTest::qWaitFor([&] { return server().requests().size() == 1; }, 5000));
        std::optional<bool> multi;
        m_model->AddDvwDok4CurrentDatenMulti(writeFiles({"Stapel1.pdf", "Stapel2.pdf"}), [&](bool ok) { multi = ok; });
        QVERIFY(QTest::qWaitFor([&] { return single.has_value(); }, 5000));
        // Confirms the overlap the test is about: the single upload is finished and the batch is
        // not.
        QVERIFY(!multi.has_value());
        QVERIFY(QTest::qWaitFor([&] { return multi.has_value() && m_appl->busy == 0; }, 10000));
        QVERIFY(*single);
        QVERIFY(*multi);
        QCOMPARE(count("start"), count("end"));
    }

    // Three files; the first has a local copy. A copy not older than the server's time stamp
    // is used as it is, an older one is downloaded again. The grid keeps its row.
    void previewOfThreeRows_data()
    {
        QTest::addColumn<bool>("fresh");
        QTest::newRow("fresh copy") << true;
        QTest::newRow("stale copy") << false;
    }
    void previewOfThreeRows()
    {
        QFETCH(bool, fresh);
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        // A copy is named after the document's Guid, an underscore and the file name, so the test
        // can place one where the model will look for it.
        const QString copy = folder() + vaqtest::dokumentGuid(1) + QStringLiteral("_Lieferschein-AB240501.pdf");
        QCOMPARE(TvaqFileFunctions::vaqTempFolder(), folder());
        QVERIFY(writeFile(copy, "kopie"));
        // A copy just written is newer than the server's time stamp. For the stale case its time
        // is moved back to 1 May 2024. setFileTime() needs an open file, and ReadWrite opens it
        // without emptying it.
        if (!fresh) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
        }
        TableItemModel grid(m_model->memDVW);
        // Checks the item model's signals and structure on every change, so row updates that break
        // the rules for item models fail the test during the preparation.
        QAbstractItemModelTester tester(&grid);
        QItemSelectionModel selection(&grid);
        grid.setSelectionModel(&selection);
        // Record numbers start at 1 and grid rows at 0, so record 2 is row 1. The middle row is
        // chosen so that a cursor left at the first or last row would be noticed.
        m_model->memDVW->setRecNo(2);
        QCOMPARE(selection.currentIndex().row(), 1);
        m_model->SetOnDvwAfterScroll([this] { m_appl->seq << QStringLiteral("scroll"); });
        server().clearRequests();
        m_appl->seq.clear();

        int calls = 0;
        m_model->LadeDvwDokumente4PreviewAsync([&] {
            ++calls;
            m_appl->seq << QStringLiteral("done");
        });
        QVERIFY(QTest::qWaitFor([&] { return calls > 0 && m_appl->busy == 0; }, 10000));
        // The wait above ends with the first handler call; this pause would let a second one show.
        QTest::qWait(50);
        QCOMPARE(calls, 1);

        const QStringList expected = fresh ? QStringList{vaqtest::dokumentGuid(2), vaqtest::dokumentGuid(6)} : QStringList{vaqtest::dokumentGuid(1), vaqtest::dokumentGuid(2), vaqtest::dokumentGuid(6)};
        QCOMPARE(downloadedGuids(), expected);
        QCOMPARE(m_appl->seq.filter(QStringLiteral("Bereite")),
                 (QStringList{"I:Bereite Datei 1 von 3 vor", "I:Bereite Datei 2 von 3 vor", "I:Bereite Datei 3 von 3 vor"}));
        // The order at the end is fixed: one scroll event once the row is restored, the message
        // emptied, the phase ended, then the handler. The handler thus finds the grid in its final
        // state.
        QCOMPARE(m_appl->seq.mid(m_appl->seq.size() - 4), (QStringList{"scroll", "I:", "end", "done"}));
        QCOMPARE(m_appl->seq.first(), QStringLiteral("start"));
        // Checked before localFileName() is used, directly after the preparation has gone through
        // all three rows.
        QCOMPARE(m_model->memDVW->recNo(), 2);
        QCOMPARE(selection.currentIndex().row(), 1);

        QCOMPARE(localFileName(vaqtest::dokumentGuid(1)), copy);
        // The content tells which way was taken: "kopie" survives when the fresh copy is used and
        // is replaced by the server's bytes when it was stale.
        QCOMPARE(readFile(copy), fresh ? QByteArray("kopie") : blobOf(vaqtest::dokumentGuid(1)));
        for (int id : {2, 6}) {
            const QString local = localFileName(vaqtest::dokumentGuid(id));
            QCOMPARE(QFileInfo(local).absolutePath() + u'/', folder());
            QCOMPARE(readFile(local), blobOf(vaqtest::dokumentGuid(id)));
        }
        const int column = m_model->memDVW->field(QStringLiteral("LocalFileName"))->index();
        // Row 2 is the third record, document 6. Its file name must be visible through the grid,
        // so what the preparation writes reaches the attached view.
        QCOMPARE(grid.data(grid.index(2, column)).toString(), localFileName(vaqtest::dokumentGuid(6)));
    }

    void previewOfEmptyList()
    {
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240505")));
        QCOMPARE(m_model->memDVW->recordCount(), 0);
        m_model->SetOnDvwAfterScroll([this] { m_appl->seq << QStringLiteral("scroll"); });
        m_appl->seq.clear();
        int calls = 0;
        m_model->LadeDvwDokumente4PreviewAsync([&] {
            ++calls;
            m_appl->seq << QStringLiteral("done");
        });
        // No wait comes before this: with nothing to download the preparation runs to its end
        // inside the call. The closing steps are the same as for a filled list, including the
        // scroll event.
        QCOMPARE(calls, 1);
        QCOMPARE(m_appl->seq, (QStringList{"start", "scroll", "I:", "end", "done"}));
        // Both cursors must be left with events and controls enabled, also on the way that goes
        // through no row; otherwise attached views would stop following the table.
        QVERIFY(m_model->memDVW->eventsEnabled());
        QVERIFY(!m_model->memDVW->controlsDisabled());
        QVERIFY(m_model->memDVWTemp->eventsEnabled());
        QVERIFY(!m_model->memDVWTemp->controlsDisabled());
    }

    // A failed load empties the list and its second cursor, calls the handler once and
    // ends every busy phase it began.
    void failedListLoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error answer") << int(ServerFault::Kind::ErrorEnvelope);
        QTest::newRow("HTTP error") << int(ServerFault::Kind::HttpError);
        QTest::newRow("connection dropped") << int(ServerFault::Kind::DropConnection);
    }
    void failedListLoad()
    {
        QFETCH(int, kind);
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        // The list is filled first, so that the empty tables further down are the result of the
        // failed load.
        QCOMPARE(m_model->memDVW->recordCount(), 3);
        TableItemModel grid(m_model->memDVW);
        QAbstractItemModelTester tester(&grid);
        server().addFault({ServerFault::Kind(kind), QStringLiteral("DvwGetDokList4GF")});
        m_appl->seq.clear();
        int calls = 0;
        // Starts as true, so the false expected below has to come from the handler.
        bool gelesen = true;
        m_model->LadeDvwDokList4CurrentDatenAsync([&](bool ok) {
            ++calls;
            gelesen = ok;
        });
        QVERIFY(QTest::qWaitFor([&] { return calls > 0 && m_appl->busy == 0; }, 10000));
        // Gives a second handler call or a second error message time to appear before the counts
        // are compared.
        QTest::qWait(100);
        QCOMPARE(calls, 1);
        QVERIFY(!gelesen);
        QVERIFY(!m_model->DvwListeGelesen());
        QCOMPARE(m_model->memDVW->recordCount(), 0);
        QCOMPARE(m_model->memDVWTemp->recordCount(), 0);
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(count("start"), count("end"));
        QCOMPARE(m_appl->seq.filter(QStringLiteral("E:")).size(), 1);
        QVERIFY(m_model->memDVW->eventsEnabled());
        QVERIFY(!m_model->memDVW->controlsDisabled());
    }

    // A LocalFileName that names no copy in the private folder is not used: the row's own
    // copy is made there; the named file stays as it was.
    void localFileNameOutsideThePrivateFolder_data()
    {
        QTest::addColumn<QString>("named"); // relative to the test's folder
        // The second path begins with the private folder's path but leads out of it, so comparing
        // the beginning of the text would accept it. The third lies below the folder but not
        // directly in it, and is not accepted either.
        QTest::newRow("beside the folder") << "geheim.txt";
        QTest::newRow("climbing out") << "private/../geheim.txt";
        QTest::newRow("in a subfolder") << "private/sub/geheim.txt";
    }
    void localFileNameOutsideThePrivateFolder()
    {
        QFETCH(QString, named);
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        QCOMPARE(TvaqFileFunctions::vaqTempFolder(), folder());
        const QString secret = m_dir->filePath(named);
        QVERIFY(QDir().mkpath(QFileInfo(secret).absolutePath()));
        // The file exists and is newer than the server's time stamp. If its place were not
        // examined, it would count as a fresh copy and no download would follow.
        QVERIFY(writeFile(secret, "Geheimnis"));
        Table *dvw = m_model->memDVW;
        QVERIFY(dvw->locate(QStringLiteral("vaqGuid"), vaqtest::dokumentGuid(1)));
        dvw->edit();
        dvw->field(QStringLiteral("LocalFileName"))->setAsString(secret);
        dvw->post();
        server().clearRequests();
        QCOMPARE(prepare(), 1);
        // Document 1 is fetched although its LocalFileName was filled, and LocalFileName then
        // names the new copy in the private folder.
        QCOMPARE(downloadedGuids(), (QStringList{vaqtest::dokumentGuid(1), vaqtest::dokumentGuid(2), vaqtest::dokumentGuid(6)}));
        const QString copy = folder() + vaqtest::dokumentGuid(1) + QStringLiteral("_Lieferschein-AB240501.pdf");
        QCOMPARE(localFileName(vaqtest::dokumentGuid(1)), copy);
        QCOMPARE(readFile(copy), blobOf(vaqtest::dokumentGuid(1)));
        QCOMPARE(readFile(secret), QByteArray("Geheimnis"));
    }

    // A list load while a preparation waits for its first download ends the preparation at
    // once; the download's late answer is dropped (no copy, no row changed, nothing
    // reported), also when its file is listed again. The grid shows the new rows.
    void listLoadDuringPreview_data()
    {
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<int>("rows");
        QTest::newRow("another list") << "AB240502" << 4;
        QTest::newRow("the same list") << "AB240501" << 3;
    }
    void listLoadDuringPreview()
    {
        QFETCH(QString, gfNr);
        QFETCH(int, rows);
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        TableItemModel grid(m_model->memDVW);
        QAbstractItemModelTester tester(&grid);
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwGetDokument"), 400});
        server().clearRequests();
        int previewCalls = 0;
        m_model->LadeDvwDokumente4PreviewAsync([&] { ++previewCalls; });
        // The list load must come while a download is open, so the test waits until the first
        // request has arrived; its answer takes 400 ms.
        QVERIFY(QTest::qWaitFor([&] { return !server().requests().isEmpty(); }, 5000));

        setDaten(TDvwDatenTyp::dtDvw4Gf, QStringLiteral("AB"), gfNr);
        int listCalls = 0;
        m_model->LadeDvwDokList4CurrentDatenAsync([&](bool) { ++listCalls; });
        // Checked directly after the call: the handler of the preparation runs inside the list
        // load and does not wait for the download.
        QCOMPARE(previewCalls, 1);
        QVERIFY(QTest::qWaitFor([&] { return listCalls > 0 && m_appl->busy == 0; }, 10000));
        // Cleared once the list is in, so that anything recorded afterwards would come from the
        // late download.
        m_appl->seq.clear();
        QTest::qWait(600); // the download's answer arrives
        QCOMPARE(previewCalls, 1);
        QCOMPARE(listCalls, 1);
        QCOMPARE(m_appl->seq, QStringList());
        // Just the first document was requested; the other two are not fetched once the
        // preparation has ended.
        QCOMPARE(downloadedGuids(), QStringList{vaqtest::dokumentGuid(1)});
        QCOMPARE(m_model->memDVW->recordCount(), rows);
        QCOMPARE(grid.rowCount(), rows);
        QVERIFY(m_model->memDVW->eventsEnabled());
        QVERIFY(!m_model->memDVW->controlsDisabled());
        // With three rows the same list is back: document 1 is found, but the late answer must not
        // have filled its file name. With four rows it belongs to the other list and is not found
        // at all.
        QCOMPARE(localFileName(vaqtest::dokumentGuid(1)), rows == 3 ? QString() : QStringLiteral("<no row>"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    }

    // A second preparation ends the first at once; both handlers run once.
    void secondPreviewEndsTheFirst()
    {
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        // The first preparation is still waiting for its download when the second one starts in
        // the next statement but one.
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwGetDokument"), 300});
        int first = 0;
        int second = 0;
        m_model->LadeDvwDokumente4PreviewAsync([&] { ++first; });
        m_model->LadeDvwDokumente4PreviewAsync([&] { ++second; });
        QVERIFY(QTest::qWaitFor([&] { return first > 0 && second > 0 && m_appl->busy == 0; }, 10000));
        QTest::qWait(100);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        // The busy phases of both preparations must be closed, that of the replaced one included.
        QCOMPARE(count("start"), count("end"));
        for (int id : {1, 2, 6})
            QCOMPARE(readFile(localFileName(vaqtest::dokumentGuid(id))), blobOf(vaqtest::dokumentGuid(id)));
    }

    void tempFileName_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name"); // in the private folder; empty: none
        // Written with escapes; the link itself is \\srv\x\a.pdf. What follows the last separator
        // is kept, whether that is a slash, a backslash or the colon after a drive letter,
        // whatever platform the test runs on.
        QTest::newRow("Windows share") << "\\\\srv\\x\\a.pdf" << "a.pdf";
        QTest::newRow("drive") << "C:a.pdf" << "a.pdf";
        QTest::newRow("folder") << "a/b.pdf" << "b.pdf";
        QTest::newRow("climbing out") << "../../x" << "x";
        QTest::newRow("server link") << "{APPSERVERBASEURL}/files/../../Ueberschrieben.pdf" << "Ueberschrieben.pdf";
        // A last part that is ".." or empty is no file name. The result is then an empty path, not
        // the folder itself.
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("folder only") << "dvw/" << "";
    }
    void tempFileName()
    {
        QFETCH(QString, link);
        QFETCH(QString, name);
        QCOMPARE(m_model->MakeDokumentTempFileName(link), name.isEmpty() ? QString() : folder() + name);
        QByteArray bytes("inhalt");
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        const QString saved = m_model->SaveDokumentStreamToFile(link, &stream);
        // Saving uses the same rule for the name as MakeDokumentTempFileName(), so a link without
        // a usable name writes nothing and returns an empty path.
        QCOMPARE(saved, m_model->MakeDokumentTempFileName(link));
        if (!saved.isEmpty())
            QCOMPARE(readFile(saved), bytes);
        // Without a stream the result is empty even for a link that has a usable name.
        QCOMPARE(m_model->SaveDokumentStreamToFile(link, nullptr), QString());
    }

    // The links of AB240502: a Windows share, one climbing out with "/" and "..", and ".."
    // alone, which gives no copy and no download.
    void hostileLinksStayInTheFolder()
    {
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240502")));
        server().clearRequests();
        QCOMPARE(prepare(), 1);
        // The list has four rows but three downloads: document 10 has the link "..", which yields
        // no name, so there is nothing to store a download under.
        QCOMPARE(downloadedGuids(), (QStringList{vaqtest::dokumentGuid(7), vaqtest::dokumentGuid(8), vaqtest::dokumentGuid(9)}));
        QCOMPARE(localFileName(vaqtest::dokumentGuid(7)), folder() + vaqtest::dokumentGuid(7) + QStringLiteral("_Aufmass.pdf"));
        QCOMPARE(localFileName(vaqtest::dokumentGuid(9)), folder() + vaqtest::dokumentGuid(9) + QStringLiteral("_Ueberschrieben.pdf"));
        QCOMPARE(localFileName(vaqtest::dokumentGuid(10)), QString());
        for (int id : {7, 8, 9})
            QCOMPARE(readFile(localFileName(vaqtest::dokumentGuid(id))), blobOf(vaqtest::dokumentGuid(id)));
        QStringList outside;
        // Looks at files directly in the test's folder, one level above the private one, where a
        // name climbing out would end up. The upload folder is a directory and is not listed.
        for (const QFileInfo &info : QDir(m_dir->path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            outside << info.fileName();
        QCOMPARE(outside, QStringList());
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 3);
    }

    // Two documents named "Foto.jpg" in two business cases keep a copy each.
    void sameNamedDocumentsKeepOwnCopies()
    {
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240502")));
        QCOMPARE(prepare(), 1);
        const QString first = localFileName(vaqtest::dokumentGuid(8));
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240503")));
        QCOMPARE(prepare(), 1);
        const QString second = localFileName(vaqtest::dokumentGuid(11));
        // The Guid at the start of the name separates the two copies, although both documents have
        // the same file name.
        QVERIFY(first != second);
        // A condition of the test: with equal contents, a second copy written over the first could
        // not be detected below.
        QVERIFY(blobOf(vaqtest::dokumentGuid(8)) != blobOf(vaqtest::dokumentGuid(11)));
        QCOMPARE(readFile(first), blobOf(vaqtest::dokumentGuid(8)));
        QCOMPARE(readFile(second), blobOf(vaqtest::dokumentGuid(11)));
    }

    // A folder or a link at a copy's name is never written through: the row keeps an empty
    // LocalFileName and the error is reported; the other rows get their copies.
    void somethingInTheWay_data()
    {
        // The link row exists on Unix alone, because there QFile::link() creates a symbolic link,
        // while on Windows it creates a shortcut file.
        QTest::addColumn<bool>("link");
        QTest::newRow("folder") << false;
#ifdef Q_OS_UNIX
        QTest::newRow("link") << true;
#endif
    }
    void somethingInTheWay()
    {
        QFETCH(bool, link);
        QVERIFY(loadList(QStringLiteral("AB"), QStringLiteral("AB240501")));
        const QString name = folder() + vaqtest::dokumentGuid(1) + QStringLiteral("_Lieferschein-AB240501.pdf");
        const QString target = m_dir->filePath(QStringLiteral("ziel.pdf"));
        QCOMPARE(TvaqFileFunctions::vaqTempFolder(), folder());
        if (link) {
            // The target lies outside the private folder and has known content. If the copy were
            // written through the link, this content would be replaced.
            QVERIFY(writeFile(target, "ziel"));
            QVERIFY(QFile::link(target, name));
        } else {
            // Creates a folder with exactly the name the copy of document 1 would get, so that no
            // file can be opened there.
            QVERIFY(QDir().mkpath(name));
        }
        QCOMPARE(prepare(), 1);
        QCOMPARE(localFileName(vaqtest::dokumentGuid(1)), QString());
        const QStringList errors = m_appl->seq.filter(QStringLiteral("E:"));
        QCOMPARE(errors.size(), 1);
        // The message shows the path with the platform's separators, so the expected name is
        // converted in the same way.
        QVERIFY(errors.first().contains(QDir::toNativeSeparators(name)));
        if (link)
            QCOMPARE(readFile(target), QByteArray("ziel"));
        // The failure of the first row does not stop the preparation; a later row still gets its
        // copy.
        QCOMPARE(readFile(localFileName(vaqtest::dokumentGuid(2))), blobOf(vaqtest::dokumentGuid(2)));
    }

    // The shared instance; an answer that arrives after it was freed does nothing.
    void sharedInstance()
    {
        QCOMPARE(GetTarnDvwModel(), nullptr);
        TvaqTarnDvwModel *model = CreateTarnDvwModel(m_appl.get());
        // A second call returns the existing instance and creates no other one. It is separate
        // from m_model, which init() creates directly.
        QCOMPARE(CreateTarnDvwModel(m_appl.get()), model);
        QCOMPARE(GetTarnDvwModel(), model);
        // Delays the list answer by 200 ms, so it is still under way when the instance is freed a
        // few statements later.
        server().addFault({ServerFault::Kind::None, QStringLiteral("DvwGetDokList4GF"), 200});
        model->SetDvwDatenTyp(TDvwDatenTyp::dtDvw4Gf);
        model->DvwCurrentDaten = {QStringLiteral("AB"), QStringLiteral("AB240501"), QString(), 0};
        int calls = 0;
        model->LadeDvwDokList4CurrentDatenAsync([&](bool) { ++calls; });
        FreeTarnDvwModel();
        QCOMPARE(GetTarnDvwModel(), nullptr);
        // Freeing when there is no instance is allowed and changes nothing.
        FreeTarnDvwModel();
        // The command ends its busy phase although the model that sent it is gone. The handler
        // refers to a local variable of this test and must not be called any more.
        QVERIFY(QTest::qWaitFor([&] { return m_appl->busy == 0; }, 5000));
        QTest::qWait(50);
        QCOMPARE(calls, 0);
    }
};

VAQ_TEST_MAIN(TestDvwModel)

#include "tst_dvwmodel.moc"
