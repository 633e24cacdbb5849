/*
 * Shows the login form, hands user name and password to the login model and opens the main menu
 * when the login succeeds. The button and the Enter key in the password field both trigger
 * actLogin, so they share one path and one lock. The action is disabled when a login starts and
 * enabled again in OnLoginAsyncFinished, which handles the model's answer as well as missing
 * input. A failure stays on this page with a status text.
 */
#include "TViewLogin.h"

#include "core/models/TModelLogin.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TarnViewActions.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initViewResources()
{
    // Registers the compiled-in resources explicitly, since those of a static library are not
    // registered by themselves.
    Q_INIT_RESOURCE(vaqTarnViews);
}

namespace {

constexpr int cCaptionWidth = 160;

// An edit with its leading caption label, indented so the label fits to its left.
QHBoxLayout *captionedRow(TvaqcxTextEdit *AEdit, const QString &ACaption)
{
    TvaqVorEditLabel *label = AEdit->vaqProperties()->VorLabel();
    label->setText(ACaption);
    label->setWidth(cCaptionWidth);
    label->setVisible(true);
    AEdit->setMinimumHeight(40);
    auto *row = new QHBoxLayout;
    // The label is not part of the layout, so the row keeps its place free: 160 pixels for the
    // caption and 10 as a gap.
    row->addSpacing(cCaptionWidth + 10);
    row->addWidget(AEdit, 1);
    return row;
}

} // namespace

TViewLogin::TViewLogin(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    // Has to come before the reveal icon is loaded from the resource path below.
    initViewResources();
    setObjectName(QStringLiteral("ViewLogin"));

    pMain = new TvaqPanel(pBaseViewContainer);
    pMain->setObjectName(QStringLiteral("pMain"));
    pMain->setFixedSize(609, 469);
    pMain->setStyleSheet(QStringLiteral("#pMain { border: 3px solid rgb(255, 228, 12); }"));
    auto *centre = new QGridLayout(pBaseViewContainer);
    centre->addWidget(pMain, 0, 0, Qt::AlignCenter);

    edtUser = new TvaqcxTextEdit(pMain);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setUpperCase(true);

    edtPw = new TvaqcxTextEdit(pMain);
    edtPw->setObjectName(QStringLiteral("edtPw"));
    edtPw->setEchoMode(QLineEdit::Password);
    // The edit takes its echo character on a style change, which a sheet given before the
    // first polish does not cause.
    edtPw->ensurePolished();
    edtPw->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    // Enter in this field belongs to edtPwKeyDown, which starts the login.
    edtPw->vaqProperties()->setReturnAsTab(false);
    actPwReveal = edtPw->addAction(QIcon(QStringLiteral(":/vaqTarnViews/icons/reveal.svg")), QLineEdit::TrailingPosition);
    actPwReveal->setObjectName(QStringLiteral("actPwReveal"));
    actPwReveal->setCheckable(true);
    connect(actPwReveal, &QAction::toggled, edtPw,
            [this](bool AShown) { edtPw->setEchoMode(AShown ? QLineEdit::Normal : QLineEdit::Password); });
    // The handler changes the key through the reference, so it has to run within the emit; a
    // queued call would come too late for the sender to see the change.
    connect(edtPw->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
            [this](int &AKey, Qt::KeyboardModifiers AShift) { edtPwKeyDown(AKey, AShift); }, Qt::DirectConnection);

    alMain = new TvaqActionList(this);
    actLogin = new TvaqAction(QStringLiteral("Anmelden"), this);
    actLogin->setObjectName(QStringLiteral("actLogin"));
    TarnViewOnExecute(actLogin, this, QStringLiteral("TViewLogin.actLogin"), [this] { actLoginExecute(); });
    alMain->addAction(actLogin);
    alMain->Loaded();

    btnLogin = new TvaqcxButton(pMain);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setFixedSize(221, 41);
    btnLogin->setAction(actLogin);
    btnLogin->setAutoDefault(true);

    lblStatus = new TvaqcxLabel(pMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The status can carry text from the login result; as plain text it is not interpreted as
    // markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    if (TGuiSystem *gui = GuiSystem()) {
        gui->cxDefaultEditStyleController1.apply(edtUser);
        gui->cxDefaultEditStyleController1.apply(edtPw);
        gui->ecs_Groß_Schwarz.apply(lblStatus);
        btnLogin->setFont(gui->cxDefaultEditStyleController1.font());
    }

    auto *layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(40, 40, 60, 30);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addLayout(captionedRow(edtUser, QStringLiteral("Benutzer")));
    layout->addLayout(captionedRow(edtPw, QStringLiteral("Passwort")));
    layout->addSpacing(8);
    layout->addWidget(btnLogin, 0, Qt::AlignRight);
    layout->addWidget(lblStatus, 2);

    setTabOrder(edtUser, edtPw);
    setTabOrder(edtPw, btnLogin);

    FoLoginModel = new TModelLogin(this, FvaqTarnApplGui);
    FoLoginModel->SetOnLoginAsyncFinished([this](const TLoginResult &ALoginResult) { OnLoginAsyncFinished(ALoginResult); });
}

void TViewLogin::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &)
{
    // The password does not survive into a new show, while the user name stays filled in.
    edtPw->clear();
    lblStatus->clear();
}

QWidget *TViewLogin::GetScanField() const
{
    return edtUser;
}

void TViewLogin::edtPwKeyDown(int &AKey, Qt::KeyboardModifiers)
{
    if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
        return;
    // Marks the key as used, so that the edit does not process Enter as well.
    AKey = 0;
    actLogin->trigger(); // nothing while a login runs
}

void TViewLogin::actLoginExecute()
{
    // Locks out a second login until OnLoginAsyncFinished, which both branches below lead to. Only
    // empty fields are caught here: the texts are not trimmed, so a single space counts as input.
    actLogin->setEnabled(false);
    const TLoginParams params{edtUser->text(), edtPw->text()};
    if (!params.UserName.isEmpty() && !params.Password.isEmpty())
        FoLoginModel->LoginAsync(params);
    else
        OnLoginAsyncFinished({false, QStringLiteral("Bitte Benutzername und Passwort eingeben")});
}

void TViewLogin::OnLoginAsyncFinished(const TLoginResult &ALoginResult)
{
    if (ALoginResult.LoginOK) {
        auto cargo = std::make_shared<TvaqTarnCargoParamsHauptmenue>();
        cargo->LoadMandanten = true;
        DoFinish(TTarnViewName::fnHauptmenue, cargo);
    } else {
        // The password is left in its field after a failure, and the focus goes to the user name,
        // the field GetScanField returns.
        lblStatus->setText(QStringLiteral("Status: %1").arg(ALoginResult.StatusText));
        FocusScanField();
    }
    // Runs after a success too, so that the button works if this view is shown again.
    actLogin->setEnabled(true);
}
