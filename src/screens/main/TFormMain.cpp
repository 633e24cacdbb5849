#include "TFormMain.h"

#include "TFormMainInput.h"
#include "TStatusBleibendLabel.h"

#include "core/base/TTarnRegSettings.h"
#include "core/base/TarnConstTypes.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "log/VaqLog.h"
#include "screens/framework/ActivityIndicator.h"
#include "screens/framework/TDimmerForm.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "os/TvaqRegistry.h"
#include "util/VaqExceptionGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initMainResources()
{
    Q_INIT_RESOURCE(vaqTarnMain);
}

namespace {

const QString cActZurueck = QStringLiteral("actZurueck");
const QString cActEinstellungen = QStringLiteral("actEinstellungen");
const char *const cTag = "Tag";

// Status icons of the 16-pixel list.
constexpr int cImageInfo = 2;
constexpr int cImageWarnung = 9;
constexpr int cImageFehler = 10;

const QColor cBleibendFarbe(255, 243, 176);

void paintWhite(QWidget *AWidget)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(true);
}

TvaqPanel *panel(const QString &AName, QWidget *AParent)
{
    auto *result = new TvaqPanel(AParent);
    result->setObjectName(AName);
    return result;
}

QPixmap logoPixmap(const QSize &ABox, qreal ARatio)
{
    QSvgRenderer renderer(QStringLiteral(":/vaqTarnMain/images/logo.svg"));
    const QSize size = renderer.defaultSize().scaled(ABox, Qt::KeepAspectRatio);
    QPixmap pixmap(size * ARatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ARatio);
    return pixmap;
}

// The labels beside the logo: a text too long for the room left is cut, in full as tool tip.
constexpr int cLogoWidth = 72;
constexpr int cUserLabelWidth = 251 - cLogoWidth - 16;

void SetUserLabel(QLabel *ALabel, const QString &AText)
{
    // A tool tip that looks like markup is taken as rich text: the name is shown as written.
    ALabel->setToolTip(Qt::convertFromPlainText(AText, Qt::WhiteSpaceNormal));
    ALabel->setText(ALabel->fontMetrics().elidedText(AText, Qt::ElideRight, cUserLabelWidth));
}

// Text of one header line: as it is, with its line breaks as breaks of the header.
QString HeaderLine(const QString &AText)
{
    QString html = AText.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return html;
}

} // namespace

TFormMain::TFormMain(QWidget *AOwner) : TvaqIndividualForm(AOwner)
{
    initMainResources();
    CreateComponents();

    // FormCreate
    FAsyncWorkCount = 0;
    htHeader->setHtml(QString());
    SetActionsEnabled(false, {});
    TvaqTarnApplGui *appl = CreateTarnApplGui();
    setvaqShowVersionInCaption(true);
    setvaqRegistry(appl->RegSettings()->Registry());
    PlaceForFirstStart();

    FDimmerForm = new TDimmerForm(pViewContainer);
    FFehlerMeldungsForm = new TvaqTarnFehlerMeldungForm(pViewContainer);

    appl->LogCore()->SetOnLog([this](TvaqProtocolType AType, const QString &AShort, const QString &ALong) {
        OnLogInt(AType, AShort, ALong);
    });
    appl->LogCore()->SetOnLogBleibend(
        [this](const QString &AShort, const QString &ALong) { OnLogBleibendInt(AShort, ALong); });
    appl->AsyncCore()->SetOnAsyncWork([this](TvaqTarnAsyncWorkType AType) { OnAsyncWorkInt(AType); });
    appl->AsyncCore()->SetOnBusyText([this](const QString &AText) { FDimmerForm->SetText(AText); });
    appl->UserInfo()->SetOnUserInfoChanged([this] { OnUserInfoChangedInt(); });

    FViewManager = new TvaqTarnViewManager();
    FViewManager->setViewContainer(pViewContainer);
    FViewManager->OnDoViewShow = [this](TvaqTarnBaseView *AView) { OnDoViewShowInt(AView); };
    FViewManager->OnDoViewShowFinished = [this](TvaqTarnBaseView *AView) { OnDoViewShowFinishedInt(AView); };

    FInput = new TFormMainInput(this, pViewContainer, FFehlerMeldungsForm);
    FInput->OnKeyPreview = [this](int &AKey, Qt::KeyboardModifiers AShift) { return FormKeyDown(AKey, AShift); };
    FInput->OnKeysDropped = [](const QString &AShort, const QString &ALong) {
        if (TvaqTarnApplGui *appl = GetTarnApplGui())
            appl->LogCore()->LogInfoBleibend(AShort, ALong);
    };
    FInput->OnUserInput = [this] { BleibendGesehen(); };
    FInput->OnScanField = [this] {
        TFormMainInput::TScanField scan;
        if (TvaqTarnBaseView *view = FViewManager ? FViewManager->ShowingView() : nullptr) {
            scan.Field = view->ScanField();
            scan.ScannModus = scan.Field && view->ScannModus();
        }
        return scan;
    };
    FInput->OnFocusScanField = [this] {
        if (FViewManager)
            FViewManager->FocusScanField();
    };

    connect(this, &TvaqIndividualForm::OnShow, this, [this] { FormShow(); });
}

TFormMain::~TFormMain()
{
    FormDestroy();
}

void TFormMain::CreateComponents()
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("vaqTARN"));
    resize(1024, 768);

    alMain = new TvaqActionList(this);
    alMain->setObjectName(QStringLiteral("alMain"));
    if (TGuiSystem *gui = GuiSystem())
        alMain->setImages(gui->Img16.icons());
    actZurueck = new TvaqAction(QStringLiteral("Zurück"), this);
    actZurueck->setObjectName(cActZurueck);
    actZurueck->setProperty("Category", QStringLiteral("Navigation"));
    actZurueck->setImageIndex(0);
    connect(actZurueck, &QAction::triggered, this,
            [this] { vaqGuard(QStringLiteral("TFormMain.actZurueckExecute"), [this] { actZurueckExecute(); }); });
    actEinstellungen = new TvaqAction(this);
    actEinstellungen->setObjectName(cActEinstellungen);
    actEinstellungen->setProperty("Category", QStringLiteral("Navigation"));
    alMain->addAction(actZurueck);
    alMain->addAction(actEinstellungen);
    alMain->Loaded();

    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);

    // Header.
    pHeader = panel(QStringLiteral("pHeader"), this);
    pHeader->setFixedHeight(90);
    paintWhite(pHeader);
    auto *headerLayout = new QVBoxLayout(pHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    headerLayout->addLayout(headerRow, 1);
    Shape1 = new QFrame(pHeader);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedHeight(5);
    Shape1->setFrameShape(QFrame::NoFrame);
    Shape1->setStyleSheet(QStringLiteral("background-color: rgb(255, 228, 12); border: none;"));
    headerLayout->addWidget(Shape1);

    pHeaderLinks = panel(QStringLiteral("pHeaderLinks"), pHeader);
    pHeaderLinks->setFixedWidth(123);
    vaqButton1 = new QToolButton(pHeaderLinks);
    vaqButton1->setObjectName(QStringLiteral("vaqButton1"));
    vaqButton1->setFixedSize(95, 77);
    vaqButton1->setFocusPolicy(Qt::NoFocus);
    vaqButton1->setAutoRaise(true);
    vaqButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    vaqButton1->setIconSize(QSize(48, 48));
    if (TGuiSystem *gui = GuiSystem())
        vaqButton1->setIcon(gui->Img64.icon(0));
    vaqButton1->setText(actZurueck->text());
    vaqButton1->setToolTip(actZurueck->text());
    // Bound to the action by hand: the button shows the large picture, the action the small one.
    connect(vaqButton1, &QToolButton::clicked, actZurueck, &QAction::trigger);
    connect(actZurueck, &QAction::enabledChanged, vaqButton1, &QWidget::setEnabled);
    vaqButton1->setEnabled(actZurueck->isEnabled());
    auto *leftLayout = new QHBoxLayout(pHeaderLinks);
    leftLayout->setContentsMargins(14, 4, 14, 4);
    leftLayout->addWidget(vaqButton1, 0, Qt::AlignCenter);
    headerRow->addWidget(pHeaderLinks);

    pHEaderMitte = panel(QStringLiteral("pHEaderMitte"), pHeader);
    htHeader = new TvaqTarnHtmlLabel(pHEaderMitte);
    htHeader->setObjectName(QStringLiteral("htHeader"));
    htHeader->setStyleRules({QStringLiteral("p{font-size:22px;}")});
    htHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *middleLayout = new QHBoxLayout(pHEaderMitte);
    middleLayout->setContentsMargins(8, 0, 8, 0);
    middleLayout->addWidget(htHeader);
    headerRow->addWidget(pHEaderMitte, 1);

    pHeaderRechts = panel(QStringLiteral("pHeaderRechts"), pHeader);
    pHeaderRechts->setFixedWidth(251);
    cxImage1 = new QLabel(pHeaderRechts);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setPixmap(logoPixmap(QSize(cLogoWidth, 60), devicePixelRatioF() > 1 ? 2.0 : 1.0));
    cxImage1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblUser = new TvaqcxLabel(pHeaderRechts);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblMandant = new TvaqcxLabel(pHeaderRechts);
    lblMandant->setObjectName(QStringLiteral("lblMandant"));
    for (TvaqcxLabel *label : {lblUser, lblMandant}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMaximumWidth(cUserLabelWidth);
        if (TGuiSystem *gui = GuiSystem())
            gui->cxDefaultEditStyleController1.apply(label);
    }
    auto *rightLayout = new QGridLayout(pHeaderRechts);
    rightLayout->setContentsMargins(4, 2, 10, 2);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(cxImage1, 0, 0, 2, 1);
    rightLayout->addWidget(lblUser, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    rightLayout->addWidget(lblMandant, 1, 1, Qt::AlignRight | Qt::AlignTop);
    rightLayout->setColumnStretch(1, 1);
    headerRow->addWidget(pHeaderRechts);
    formLayout->addWidget(pHeader);

    pViewContainer = panel(QStringLiteral("pViewContainer"), this);
    paintWhite(pViewContainer);
    formLayout->addWidget(pViewContainer, 1);

    // Status bar.
    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setFixedHeight(30);
    dxStatusBar1->setSizeGripEnabled(false);
    paintWhite(dxStatusBar1);
    auto *panel0 = new QWidget(dxStatusBar1);
    panel0->setObjectName(QStringLiteral("pStatusPanel0"));
    panel0->setFixedSize(48, 24);
    auto *panel0Layout = new QGridLayout(panel0);
    panel0Layout->setContentsMargins(0, 0, 0, 0);
    dxActivityIndicator1 = new ActivityIndicator(panel0);
    dxActivityIndicator1->setObjectName(QStringLiteral("dxActivityIndicator1"));
    dxActivityIndicator1->hide();
    ImgStatus = new QLabel(panel0);
    ImgStatus->setObjectName(QStringLiteral("ImgStatus"));
    ImgStatus->setAlignment(Qt::AlignCenter);
    ImgStatus->setProperty(cTag, -1);
    panel0Layout->addWidget(dxActivityIndicator1, 0, 0);
    panel0Layout->addWidget(ImgStatus, 0, 0);
    lblStatusPanel1 = new QLabel(QStringLiteral("AC"), dxStatusBar1);
    lblStatusPanel1->setObjectName(QStringLiteral("lblStatusPanel1"));
    lblStatusPanel1->setFixedWidth(30);
    lblStatusPanel1->setAlignment(Qt::AlignCenter);
    // Lasting infos in the status line, before the status text: nothing above the status bar
    // changes its height, so no control of the view moves under the finger.
    lblStatusBleibend = new TStatusBleibendLabel(dxStatusBar1);
    lblStatusBleibend->setObjectName(QStringLiteral("lblStatusBleibend"));
    lblStatusText = new QLabel(dxStatusBar1);
    lblStatusText->setObjectName(QStringLiteral("lblStatusText"));
    lblStatusText->setTextFormat(Qt::PlainText);
    // Only the room the lasting infos leave: a long status text never hides the newest of them.
    lblStatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dxStatusBar1->addWidget(panel0);
    dxStatusBar1->addWidget(lblStatusPanel1);
    dxStatusBar1->addWidget(lblStatusBleibend);
    dxStatusBar1->addWidget(lblStatusText, 1);
    formLayout->addWidget(dxStatusBar1);
}

QRect TFormMain::ErsterStartGeometrie(const QRect &AVerfuegbar, const QRect &ADesign)
{
    constexpr QSize cTerminal(1280, 800);
    if (AVerfuegbar.isEmpty() || AVerfuegbar.width() > cTerminal.width() || AVerfuegbar.height() > cTerminal.height())
        return ADesign;
    return AVerfuegbar;
}

// A stored placement is restored on show and holds; without one the show keeps this geometry.
void TFormMain::PlaceForFirstStart()
{
    if (!vaqRegistry() || vaqRegistry()->vaqReadInteger(PlacementKey(), cWidth, -1) >= 0)
        return;
    const QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (target)
        setGeometry(ErsterStartGeometrie(target->availableGeometry(), geometry()));
}

void TFormMain::FormShow()
{
    lblUser->clear();
    lblMandant->clear();
    if (TvaqTarnApplGui *appl = GetTarnApplGui())
        appl->LogCore()->LogInfo(QStringLiteral("Initialisiere vaqTarn"), QString());
}

void TFormMain::OnFormReady()
{
    TvaqIndividualForm::OnFormReady();
    FViewManager->ShowInitView();
}

void TFormMain::FormDestroy()
{
    // Nothing that arrives from here on reaches the overlays or the key preview.
    delete FInput;
    FInput = nullptr;
    if (TvaqTarnApplGui *appl = GetTarnApplGui()) {
        appl->LogCore()->SetOnLog(nullptr);
        appl->LogCore()->SetOnLogBleibend(nullptr);
        appl->AsyncCore()->SetOnAsyncWork(nullptr);
        appl->AsyncCore()->SetOnBusyText(nullptr);
        appl->UserInfo()->SetOnUserInfoChanged(nullptr);
    }
    delete FViewManager;
    FViewManager = nullptr;
    FreeTarnLagerModel();
    FreeTarnDvwModel();
    delete FFehlerMeldungsForm;
    FFehlerMeldungsForm = nullptr;
    delete FDimmerForm;
    FDimmerForm = nullptr;
    FreeTarnApplGui();
}

QString TFormMain::HeaderHtml(const QString &AText1, const QString &AText2)
{
    return QStringLiteral("<p><b>%1</b><br>").arg(HeaderLine(AText1)) + QStringLiteral("%1<br>").arg(HeaderLine(AText2));
}

void TFormMain::SetHeader(const QString &AText1, const QString &AText2)
{
    if (!AText1.isEmpty())
        FHeaderContent1 = AText1;
    FHeadercontent2 = AText2;
    htHeader->setHtml(HeaderHtml(FHeaderContent1, FHeadercontent2));
}

void TFormMain::SetActionsEnabled(bool AEnable, const QStringList &AExceptNames)
{
    for (QAction *action : alMain->actions()) {
        const bool enabled = AExceptNames.contains(action->objectName()) ? !AEnable : AEnable;
        if (FActionsSuspended)
            FEnabledAfterSuspension.insert(action->objectName(), enabled);
        else
            action->setEnabled(enabled);
    }
}

void TFormMain::SetActionsSuspended(bool ASuspended)
{
    FActionsSuspended = ASuspended;
    if (ASuspended)
        return;
    for (QAction *action : alMain->actions()) {
        const auto found = FEnabledAfterSuspension.constFind(action->objectName());
        if (found != FEnabledAfterSuspension.constEnd())
            action->setEnabled(found.value());
    }
    FEnabledAfterSuspension.clear();
}

void TFormMain::ShowStatusImage(int AImageIndex)
{
    if (ImgStatus->property(cTag).toInt() == AImageIndex)
        return;
    if (TGuiSystem *gui = GuiSystem())
        ImgStatus->setPixmap(gui->Img16.pixmap(AImageIndex));
    ImgStatus->setProperty(cTag, AImageIndex);
}

void TFormMain::OnLogInt(TvaqProtocolType AProtocolType, const QString &AShort, const QString &ALong)
{
    switch (AProtocolType) {
    case TvaqProtocolType::ptWarnung:
        ShowStatusImage(cImageWarnung);
        break;
    case TvaqProtocolType::ptFehler:
        ShowStatusImage(cImageFehler);
        break;
    default:
        ShowStatusImage(cImageInfo);
        break;
    }
    lblStatusText->setText(AShort + QLatin1Char(' ') + ALong);
    if (AProtocolType != TvaqProtocolType::ptFehler)
        return;
    FFehlerMeldungsForm->Display(
        true,
        [this](bool AShowing) {
            SetActionsSuspended(AShowing);
            if (FInput)
                FInput->SetErrorShown(AShowing);
            // The next scan goes where it belongs, replacing what the failed step left.
            if (!AShowing && FViewManager)
                FViewManager->FocusScanField();
        },
        AShort + QStringLiteral(" \r\n ") + ALong);
}

void TFormMain::OnLogBleibendInt(const QString &AShort, const QString &ALong)
{
    siMain().logMessage(QStringLiteral("Bleibende Meldung: ") + AShort);
    FBleibendeTexte.append(ALong.isEmpty() ? AShort : AShort + QLatin1Char(' ') + ALong);
    ShowBleibend();
}

void TFormMain::BleibendGesehen()
{
    if (FBleibendeTexte.isEmpty())
        return;
    const bool queued = FBleibendGesehen > 0;
    FBleibendGesehen = FBleibendeTexte.size();
    if (queued)
        return;
    // After the input: a lasting text that this key or tap brings stays.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FBleibendeTexte.remove(0, std::min(FBleibendGesehen, FBleibendeTexte.size()));
            FBleibendGesehen = 0;
            ShowBleibend();
        },
        Qt::QueuedConnection);
}

void TFormMain::ShowBleibend()
{
    lblStatusBleibend->SetTexte(FBleibendeTexte);
    // The status line turns pale yellow while it holds lasting infos.
    QPalette palette = dxStatusBar1->palette();
    palette.setColor(QPalette::Window, FBleibendeTexte.isEmpty() ? QColor(Qt::white) : cBleibendFarbe);
    dxStatusBar1->setPalette(palette);
}

void TFormMain::OnAsyncWorkInt(TvaqTarnAsyncWorkType AAsyncWorkType)
{
    if (AAsyncWorkType == TvaqTarnAsyncWorkType::awtStart) {
        ++FAsyncWorkCount;
        dxActivityIndicator1->show();
        ImgStatus->hide();
        dxActivityIndicator1->start();
        FDimmerForm->Display(true);
        FInput->SetBusy(true);
    } else {
        --FAsyncWorkCount;
        if (FAsyncWorkCount < 0)
            siMain().logWarning(QStringLiteral("Ende einer Arbeit ohne Beginn: Zähler %1").arg(FAsyncWorkCount));
        if (FAsyncWorkCount <= 0) {
            dxActivityIndicator1->stop();
            dxActivityIndicator1->hide();
            ImgStatus->show();
            FDimmerForm->Display(false);
            FInput->SetBusy(false);
        }
    }
    lblStatusPanel1->hide();
}

void TFormMain::OnUserInfoChangedInt()
{
    const TvaqTarnUserInfoRec &user = GetTarnApplGui()->UserInfo()->UserInfoRec();
    SetUserLabel(lblUser, QStringLiteral("User: %1").arg(user.UserName));
    SetUserLabel(lblMandant, QStringLiteral("Mandant: %1").arg(user.Mandant));
}

void TFormMain::OnDoViewShowInt(TvaqTarnBaseView *ACurrentView)
{
    SetHeader(ACurrentView->MainHeaderText(), QString());
    switch (ACurrentView->ViewName()) {
    case TTarnViewName::fnLogin:
        SetActionsEnabled(false, {cActEinstellungen});
        break;
    case TTarnViewName::fnInit:
        SetActionsEnabled(false, {});
        break;
    case TTarnViewName::fnEinstellungen:
        SetActionsEnabled(false, {cActZurueck});
        break;
    default:
        SetActionsEnabled(true, {cActEinstellungen});
        break;
    }
    ACurrentView->OnSetMainSubHeaderText = [this, ACurrentView](const QString &AText) {
        OnSetMainSubHeaderTextInt(ACurrentView, AText);
    };
    // The view fills the container through the view manager's page stack.
}

void TFormMain::OnDoViewShowFinishedInt(TvaqTarnBaseView *ACurrentView)
{
    if (ACurrentView->ViewName() == TTarnViewName::fnInit)
        SetActionsEnabled(false, {cActEinstellungen});
    SetHeader(ACurrentView->MainHeaderText(), ACurrentView->MainSubHeaderText());
}

void TFormMain::OnSetMainSubHeaderTextInt(TvaqTarnBaseView *AView, const QString &AText)
{
    // A view left during its load must not write into the next view's header.
    if (AView != FViewManager->Currentview())
        return;
    SetHeader(QString(), AText);
}

bool TFormMain::FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    TvaqTarnBaseView *view = FViewManager ? FViewManager->Currentview() : nullptr;
    if (!view || !view->OnKeyDown)
        return false;
    const TvaqTarnViewKeyDownEvent handler = view->OnKeyDown;
    handler(AKey, AShift);
    return AKey == 0;
}

void TFormMain::actZurueckExecute()
{
    if (FActionsSuspended)
        return;
    FViewManager->ShowLastView();
}
