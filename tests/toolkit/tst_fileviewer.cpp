/*
 * Checks which page a file viewer chooses for a file and what it then shows. Helpers make the
 * contents in memory, one writes them under a chosen name into a temporary folder, and the tests
 * open that path and read mode, text, page count or image size back. Since name and content are
 * chosen separately, a test can let them contradict each other.
 */
#include "VaqTestMain.h"

#include "toolkit/viewer/TvaqFileViewer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using Mode = TvaqFileViewer::TvaqViewerMode;

namespace {

// QPdfWriter works on a file here, so the document takes the way over a temporary folder that
// vanishes on return.
QByteArray pdfBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.pdf"));
    {
        // The inner block ends painter and writer, in that order, before the file is read; the PDF
        // is complete only once painting has ended.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Lieferschein"));
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The size of 40 by 30 is what pageByContent expects back from the image page.
QByteArray jpegBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

// The same 600 bytes on every run, starting 11, 48, 85. As 37 is odd, the first 256 steps hit each
// byte value once, zero and control characters included, so the data cannot pass for text.
QByteArray binaryBytes()
{
    QByteArray data;
    for (int i = 0; i < 600; ++i)
        data.append(static_cast<char>((i * 37 + 11) % 256));
    return data;
}

// Turns the kind named in a test row into bytes. A kind not listed, such as "empty", falls through
// to an empty array.
QByteArray contentOf(const QString &kind)
{
    if (kind == QLatin1String("pdf"))
        return pdfBytes();
    if (kind == QLatin1String("jpeg"))
        return jpegBytes();
    if (kind == QLatin1String("binary"))
        return binaryBytes();
    if (kind == QLatin1String("utf8"))
        return QStringLiteral("Lagerplatz Größe\nzweite Zeile\n").toUtf8();
    // The byte order mark FF FE announces little-endian. utf16() delivers the machine's own byte
    // order, so the two agree on little-endian machines. The length of 10 is five letters of two
    // bytes each.
    if (kind == QLatin1String("utf16"))
        return QByteArray("\xFF\xFE", 2)
               + QByteArray(reinterpret_cast<const char *>(QStringLiteral("Größe").utf16()), 10);
    // The single bytes for "ö" and "ß" are not valid UTF-8, so the viewer has to fall back to
    // another encoding to show the word.
    if (kind == QLatin1String("latin1"))
        return QStringLiteral("Größe").toLatin1();
    if (kind == QLatin1String("html"))
        return "<html><script>alert(1)</script><body>Beleg</body></html>";
    // The right signature followed by nonsense: recognising the type succeeds, loading fails, and
    // the viewer must move on to the hex page.
    if (kind == QLatin1String("broken pdf"))
        return QByteArray("%PDF-1.7\n") + binaryBytes();
    if (kind == QLatin1String("broken jpeg"))
        return QByteArray("\xFF\xD8\xFF\xE0", 4) + binaryBytes();
    return QByteArray();
}

// Returns an empty string if the file cannot be opened or not all bytes are written. The file is
// closed on return, so the path can be opened at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

class TestFileViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The page follows the content, not the name; what cannot be shown
    // otherwise ends on the hex page.
    void pageByContent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Mode>("expected");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("pdf") << "pdf" << "beleg.pdf" << TvaqFileViewer::vmodePdf << QString();
        QTest::newRow("jpeg") << "jpeg" << "foto.jpg" << TvaqFileViewer::vmodeImage << QString();
        // Name and content disagree, and the content wins; "binary named as pdf" below is the
        // opposite case.
        QTest::newRow("jpeg named as text") << "jpeg" << "foto.txt" << TvaqFileViewer::vmodeImage << QString();
        QTest::newRow("utf-8 text") << "utf8" << "notiz.txt" << TvaqFileViewer::vmodeText
                                   << QStringLiteral("Lagerplatz Größe\nzweite Zeile\n");
        QTest::newRow("utf-16 text with bom") << "utf16" << "notiz" << TvaqFileViewer::vmodeText
                                              << QStringLiteral("Größe");
        QTest::newRow("latin-1 text") << "latin1" << "alt.txt" << TvaqFileViewer::vmodeText << QStringLiteral("Größe");
        QTest::newRow("html shown as its source") << "html" << "seite.html" << TvaqFileViewer::vmodeText
                                                  << QStringLiteral("<html><script>alert(1)</script><body>Beleg</body></html>");
        QTest::newRow("empty file") << "empty" << "leer.txt" << TvaqFileViewer::vmodeText << QString();
        QTest::newRow("unknown binary") << "binary" << "daten.xyz" << TvaqFileViewer::vmodeHex << QString();
        QTest::newRow("binary named as pdf") << "binary" << "daten.pdf" << TvaqFileViewer::vmodeHex << QString();
        QTest::newRow("broken pdf") << "broken pdf" << "kaputt.pdf" << TvaqFileViewer::vmodeHex << QString();
        QTest::newRow("broken jpeg") << "broken jpeg" << "kaputt.jpg" << TvaqFileViewer::vmodeHex << QString();
    }
    void pageByContent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(Mode, expected);
        QFETCH(QString, expectedText);

        // The folder is declared before the viewer, so the viewer is gone before the folder and
        // its file are deleted.
        QTemporaryDir dir;
        const QByteArray content = contentOf(kind);
        const QString path = writeFile(dir, name, content);
        QVERIFY(!path.isEmpty());

        TvaqFileViewer viewer;
        viewer.Open(path);
        QCOMPARE(viewer.mode(), expected);
        QVERIFY(!viewer.viewer()->isHidden());

        switch (expected) {
        case TvaqFileViewer::vmodePdf:
            QCOMPARE(viewer.shownPdfPageCount(), 1);
            break;
        case TvaqFileViewer::vmodeImage:
            QCOMPARE(viewer.shownImageSize(), QSize(40, 30));
            break;
        case TvaqFileViewer::vmodeText:
            QCOMPARE(viewer.shownText(), expectedText);
            break;
        case TvaqFileViewer::vmodeHex:
            QVERIFY(viewer.shownText().startsWith(QStringLiteral("00000000  ")));
            // One line for every 16 bytes begun, each ending in a line break. 600 bytes give 615 /
            // 16 = 38 lines; the broken PDF with 609 bytes gives 39.
            QCOMPARE(viewer.shownText().count(QLatin1Char('\n')), (content.size() + 15) / 16);
            break;
        default:
            QFAIL("no page chosen");
        }
    }

    // A name that gives no file hides what was shown before.
    void nothingToShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("missing") << QStringLiteral("gibt-es-nicht.pdf");
        QTest::newRow("folder") << QStringLiteral(".");
    }
    void nothingToShow()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // A readable file is shown first, so the checks at the end prove that its page and text
        // were taken away.
        const QString shown = writeFile(dir, QStringLiteral("a.txt"), "Text");
        TvaqFileViewer viewer;
        viewer.Open(shown);
        QVERIFY(!viewer.viewer()->isHidden());

        // Empty and blank names go in unchanged. Joined to the folder they would name the folder
        // itself, which is the case of the last row.
        viewer.Open(name.trimmed().isEmpty() ? name : dir.filePath(name));
        QVERIFY(viewer.viewer()->isHidden());
        QCOMPARE(viewer.mode(), TvaqFileViewer::vmodeNone);
        QVERIFY(viewer.shownText().isEmpty());
    }

    void nameTrimmedAndLinksFollowed()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("beleg.pdf"), pdfBytes());
        TvaqFileViewer viewer;
        viewer.Open(QStringLiteral("  ") + path + QStringLiteral(" "));
        QCOMPARE(viewer.mode(), TvaqFileViewer::vmodePdf);

#ifndef Q_OS_WIN
        // The link name has no extension, so the page can only come from the target. On Windows
        // QFile::link makes a shortcut file instead, hence the exclusion.
        const QString link = dir.filePath(QStringLiteral("verweis"));
        QVERIFY(QFile::link(writeFile(dir, QStringLiteral("b.txt"), "Text"), link));
        viewer.Open(link);
        QCOMPARE(viewer.mode(), TvaqFileViewer::vmodeText);
        // The PDF opened before must be released when the viewer changes to the text page.
        QCOMPARE(viewer.shownPdfPageCount(), 0);
#endif
    }

    // A large file does not load whole into the text page.
    void largeTextCapped()
    {
        QTemporaryDir dir;
        const QByteArray line(99, 'x');
        QByteArray content;
        // Grows in lines of 100 bytes until the limit is exceeded, so the file is 1 to 100 bytes
        // too long.
        while (content.size() <= TvaqFileViewer::cMaxTextBytes)
            content += line + '\n';
        const QString path = writeFile(dir, QStringLiteral("gross.txt"), content);
        TvaqFileViewer viewer;
        viewer.Open(path);
        QCOMPARE(viewer.mode(), TvaqFileViewer::vmodeText);
        // The content is pure ASCII, one byte per character, so the limit in bytes can be compared
        // with the length of the text.
        QCOMPARE(viewer.shownText().size(), TvaqFileViewer::cMaxTextBytes);
    }
};

VAQ_TEST_MAIN(TestFileViewer)
#include "tst_fileviewer.moc"
