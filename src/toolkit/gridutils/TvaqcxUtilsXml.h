#pragma once

#include "TvaqcxUtilsCustom.h"

// Grid utilities whose field definitions come from the application server
// ("GetTabdefDaten", sent with the client's internal token).
class TvaqcxUtilsXml : public TvaqcxUtilsCustom
{
    Q_OBJECT
public:
    explicit TvaqcxUtilsXml(const QString &AXmlServerAdresse);

    QString XmlServerAdresse() const { return FXmlServerAdresse; }

protected:
    bool LoadDaten() override;
    // Without a handler the answer is not taken over.
    void LoadDatenAsync(TFinishedHandler AFinishedHandler) override;

private:
    QString FXmlServerAdresse;
};
