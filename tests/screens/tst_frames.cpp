#include "VaqTestMain.h"

#include "screens/framework/FlowLayout.h"
#include "screens/framework/TBaseFrame.h"
#include "screens/framework/TFormPopupBase.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxDBEdits.h"

#include <QPointer>
#include <QTimer>

namespace {

class InitFrame : public TBaseFrame
{
public:
    bool autoNotify = true;

protected:
    void OnInit(bool &AAutoNotify) override { AAutoNotify = autoNotify; }
};

// Refuses to be shown.
class RefusingPopup : public TTarnPopupMemoForm
{
public:
    using TTarnPopupMemoForm::TTarnPopupMemoForm;
    static inline QPointer<RefusingPopup> last;
    bool DoAfterCreate() override
    {
        last = this;
        return false;
    }
};

// Runs ACheck on the modal popup once it shows.
void whenPopupShows(const std::function<void(TTarnPopupMemoForm *)> &ACheck)
{
    QTimer::singleShot(0, [ACheck] {
        QTRY_VERIFY(qobject_cast<TTarnPopupMemoForm *>(QApplication::activeModalWidget()));
        ACheck(qobject_cast<TTarnPopupMemoForm *>(QApplication::activeModalWidget()));
    });
}

QWidget *fixedBox(QWidget *parent, int width, int height)
{
    auto *box = new QWidget(parent);
    box->setFixedSize(width, height);
    return box;
}

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initAsync_data()
    {
        QTest::addColumn<bool>("autoNotify");
        QTest::newRow("done within OnInit") << true;
        QTest::newRow("asynchronous") << false;
    }
    // The handler is kept: a frame that notifies again calls it again.
    void initAsync()
    {
        QFETCH(bool, autoNotify);
        InitFrame frame;
        frame.autoNotify = autoNotify;
        QStringList log;
        frame.OnFrameInitfinished = [&log] { log << QStringLiteral("event"); };
        frame.InitAsync(nullptr, [&log, &frame] { log << QStringLiteral("handler InitDone=%1").arg(frame.InitDone()); });

        const QStringList once{"handler InitDone=1", "event"};
        QCOMPARE(frame.InitDone(), autoNotify);
        QCOMPARE(log, autoNotify ? once : QStringList());
        frame.DoNotifyFrameInitFinished();
        QCOMPARE(log, autoNotify ? once + once : once);
    }

    void memoPopupShowsTheFieldAndIsFreed()
    {
        Table table;
        table.addField(QStringLiteral("dap_info"), FieldType::Memo);
        table.open();
        table.append();
        table.field(QStringLiteral("dap_info"))->setValue(QStringLiteral("Palette <b>oben</b>\nzweite Zeile"));
        table.post();
        TvaqDataSource source;
        source.setDataSet(&table);

        QPointer<TTarnPopupMemoForm> shown;
        bool checked = false;
        whenPopupShows([&shown, &checked](TTarnPopupMemoForm *popup) {
            shown = popup;
            QCOMPARE(popup->windowTitle(), QStringLiteral("Info"));
            QCOMPARE(popup->size(), QSize(624, 441));
            QCOMPARE(popup->edtMemo->toPlainText(), QStringLiteral("Palette <b>oben</b>\nzweite Zeile"));
            QVERIFY(popup->edtMemo->isReadOnly());
            checked = true;
            popup->close();
        });
        QCOMPARE(TTarnPopupMemoForm::StartPopup(QStringLiteral("Info"), &source, QStringLiteral("dap_info")),
                 int(TFormPopupBase::mrCancel));
        QVERIFY(checked);
        QVERIFY(shown.isNull());
        QCOMPARE(table.field(QStringLiteral("dap_info"))->asString(), QStringLiteral("Palette <b>oben</b>\nzweite Zeile"));

        QCOMPARE(TTarnPopupMemoForm::StartPopup<RefusingPopup>(QStringLiteral("Info"), &source, QStringLiteral("dap_info")), 0);
        QVERIFY(RefusingPopup::last.isNull());
    }

    // Left to right, wrapping; a hidden item leaves no gap; the height follows the width.
    void flowLayoutWraps()
    {
        QWidget panel;
        auto *flow = new FlowLayout(&panel, 5, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        QList<QWidget *> boxes;
        for (int i = 0; i < 5; ++i) {
            boxes << fixedBox(&panel, 100, 40);
            flow->addWidget(boxes.last());
        }
        QCOMPARE(flow->heightForWidth(320), 40 + 10 + 40);
        QCOMPARE(flow->heightForWidth(210), 3 * 40 + 2 * 10);
        QCOMPARE(flow->heightForWidth(99), 5 * 40 + 4 * 10);

        boxes[1]->hide();
        flow->setGeometry(QRect(0, 0, 320, 200));
        QCOMPARE(boxes[0]->geometry(), QRect(0, 0, 100, 40));
        QCOMPARE(boxes[2]->geometry(), QRect(105, 0, 100, 40));
        QCOMPARE(boxes[3]->geometry(), QRect(210, 0, 100, 40));
        QCOMPARE(boxes[4]->geometry(), QRect(0, 50, 100, 40));
        QCOMPARE(flow->heightForWidth(320), 40 + 10 + 40);
    }
};

VAQ_TEST_MAIN(TestFrames)
#include "tst_frames.moc"
