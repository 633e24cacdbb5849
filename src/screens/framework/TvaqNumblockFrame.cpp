#include "TvaqNumblockFrame.h"

#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "util/VaqExceptionGuard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

#include <array>

namespace {

struct TPadButton
{
    const char *Caption;
    int VirtualKey;
};

// Row by row, three columns.
constexpr std::array<TPadButton, 15> cPadButtons{{
    {"1", 49}, {"2", 50}, {"3", 51},
    {"4", 52}, {"5", 53}, {"6", 54},
    {"7", 55}, {"8", 56}, {"9", 57},
    {"0", 48}, {"-", 109}, {",", 188},
    {"CL", 27}, {"<", 8}, {"OK", 13},
}};

const char *const cTag = "Tag";

} // namespace

TvaqNumblockFrame::TNumblockKey TvaqNumblockFrame::KeyOfVirtualKey(int AVirtualKey)
{
    if (AVirtualKey >= 48 && AVirtualKey <= 57)
        return {Qt::Key_0 + (AVirtualKey - 48), Qt::NoModifier, QString(QChar(AVirtualKey))};
    switch (AVirtualKey) {
    case 109:
        return {Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-")};
    case 188:
        return {Qt::Key_Comma, Qt::NoModifier, QStringLiteral(",")};
    case 27:
        return {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
    case 8:
        return {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")};
    case 13:
        return {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
    default:
        return {};
    }
}

TvaqNumblockFrame::TvaqNumblockFrame(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("NumblockFrame"));
    auto *grid = new QGridLayout(pBaseFrameContainer);
    grid->setContentsMargins(0, 0, 5, 5);
    grid->setSpacing(5);
    grid->setColumnStretch(0, 3354);
    grid->setColumnStretch(1, 3354);
    grid->setColumnStretch(2, 3291);
    for (int row = 0; row < 5; ++row)
        grid->setRowStretch(row, 1);

    for (int index = 0; index < int(cPadButtons.size()); ++index) {
        const TPadButton &pad = cPadButtons[size_t(index)];
        auto *button = new TvaqcxButton(pBaseFrameContainer);
        button->setObjectName(QStringLiteral("btnNumBlock%1").arg(index + 1));
        button->setText(QString::fromLatin1(pad.Caption));
        button->setProperty(cTag, pad.VirtualKey);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QPushButton::clicked, this, [this, button] {
            vaqGuard(QStringLiteral("TvaqNumblockFrame.btnNumBlockClick"),
                         [this, button] { btnNumBlockClick(button); });
        });
        grid->addWidget(button, index / 3, index % 3);
    }
}

void TvaqNumblockFrame::btnNumBlockClick(QObject *Sender)
{
    pBaseFrameContainer->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { pBaseFrameContainer->setEnabled(true); });

    const TNumblockKey key = KeyOfVirtualKey(Sender->property(cTag).toInt());
    QPointer<QWidget> target = QApplication::focusWidget();
    if (!target || key.Key == 0)
        return;
    QKeyEvent press(QEvent::KeyPress, key.Key, key.Modifiers, key.Text);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return; // the key closed the control
    QKeyEvent release(QEvent::KeyRelease, key.Key, key.Modifiers, key.Text);
    QCoreApplication::sendEvent(target, &release);
}
