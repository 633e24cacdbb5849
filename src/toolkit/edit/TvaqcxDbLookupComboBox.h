#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"

#include <QComboBox>

// The platform's list lookup combo with the common edit behaviour and nothing else.
class TvaqcxDbLookupComboBox : public VaqEdit<QComboBox>
{
    Q_OBJECT
public:
    explicit TvaqcxDbLookupComboBox(QWidget *parent = nullptr);

    TvaqVorLableEditProperties *vaqProperties() const
    {
        return static_cast<TvaqVorLableEditProperties *>(vaqPropertiesObject());
    }

    QVariant vaqDisplayValue() const override { return currentText(); }
    void vaqSetDisplayValue(const QVariant &value) override;
    QString vaqEditText() const override { return currentText(); }
};
