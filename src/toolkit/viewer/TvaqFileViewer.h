#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

// A panel that shows one local file inside the window: a text, image, PDF or
// hex page, chosen by the file's content (its name does not matter). Content
// that none of the other pages recognizes goes to the hex page. The file is
// only ever read as data: nothing is run, nothing is handed to another
// application, no other application is embedded.
class TvaqFileViewer : public QWidget
{
    Q_OBJECT

public:
    enum TvaqViewerMode { vmodeNone, vmodeText, vmodeImage, vmodePdf, vmodeHex };
    Q_ENUM(TvaqViewerMode)

    // The text and hex pages show at most this much of a file.
    static constexpr qint64 cMaxTextBytes = 2 * 1024 * 1024;
    static constexpr qint64 cMaxHexBytes = 256 * 1024;

    explicit TvaqFileViewer(QWidget *parent = nullptr);
    ~TvaqFileViewer() override;

    // Shows the file. An empty name, a missing or unreadable file leaves the
    // pages hidden.
    void Open(const QString &AFileName);

    TvaqViewerMode mode() const { return FMode; }
    // The pages' container; hidden while no file is shown.
    QWidget *viewer() const;
    QString shownText() const;
    QSize shownImageSize() const;
    int shownPdfPageCount() const;

    // The content kind of the first bytes of a file (vmodeHex when unknown).
    static TvaqViewerMode sniff(const QByteArray &head);
    static QString hexDump(const QByteArray &data);

private:
    void clearPages();
    bool showText(const QString &fileName);
    bool showImage(const QString &fileName);
    bool showPdf(const QString &fileName);
    bool showHex(const QString &fileName);

    QStackedWidget *FAtViewer = nullptr;
    QPlainTextEdit *FTextPage = nullptr;
    QScrollArea *FImagePage = nullptr;
    QLabel *FImageLabel = nullptr;
    QPdfView *FPdfPage = nullptr;
    QPdfDocument *FPdfDocument = nullptr;
    QPlainTextEdit *FHexPage = nullptr;
    TvaqViewerMode FMode = vmodeNone;
};
