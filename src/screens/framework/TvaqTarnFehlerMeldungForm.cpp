#include "TvaqTarnFehlerMeldungForm.h"

#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "util/VaqExceptionGuard.h"

#include <QGridLayout>

TvaqTarnFehlerMeldungForm::TvaqTarnFehlerMeldungForm(QWidget *AOwner)
    : TDimmerForm(AOwner)
{
    setObjectName(QStringLiteral("FehlerMeldungForm"));
    setOpacity(210);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowStretch(0, 2907);
    grid->setRowStretch(1, 4957);
    grid->setRowStretch(2, 2136);

    lblMeldungstext = new TvaqcxLabel(this);
    lblMeldungstext->setObjectName(QStringLiteral("lblMeldungstext"));
    lblMeldungstext->setTextFormat(Qt::PlainText);
    lblMeldungstext->setWordWrap(true);
    lblMeldungstext->setAlignment(Qt::AlignCenter);
    lblMeldungstext->setContentsMargins(40, 0, 40, 0);
    // Its own sheet, so an application skin does not restyle it.
    lblMeldungstext->setStyleSheet(
        QStringLiteral("color: red; font-family: \"Segoe UI\"; font-size: 40px; font-weight: bold;"));
    grid->addWidget(lblMeldungstext, 1, 0);

    actOk = new TvaqAction(QStringLiteral("OK"), this);
    actOk->setObjectName(QStringLiteral("actOk"));
    connect(actOk, &QAction::triggered, this, [this] {
        vaqGuard(QStringLiteral("TvaqTarnFehlerMeldungForm.actOk"), [this] { actOkExecute(); });
    });
    btnOk = new TvaqcxButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(200, 70);
    btnOk->setFocusPolicy(Qt::NoFocus);
    btnOk->setAction(actOk);
    grid->addWidget(btnOk, 2, 0, Qt::AlignCenter);
}

void TvaqTarnFehlerMeldungForm::Display(bool AShowDimmerForm, const TDisplayHandler &ADisplayHandler,
                                        const QString &AMeldungstext)
{
    FDisplayHandler = ADisplayHandler;
    TDimmerForm::Display(AShowDimmerForm, ADisplayHandler);
    if (AShowDimmerForm)
        lblMeldungstext->setText(AMeldungstext);
}

void TvaqTarnFehlerMeldungForm::actOkExecute()
{
    if (const auto handler = FDisplayHandler)
        handler(false);
    close();
}
