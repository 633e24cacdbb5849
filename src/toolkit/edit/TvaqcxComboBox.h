#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"

#include <QComboBox>

// The program's combo box (client-company selection); its items are never owner-drawn. The box
// and the rows of its list are a finger's height.
class TvaqcxComboBox : public VaqEdit<QComboBox>
{
    Q_OBJECT
public:
    explicit TvaqcxComboBox(QWidget *parent = nullptr);

    TvaqVorLableEditProperties *vaqProperties() const
    {
        return static_cast<TvaqVorLableEditProperties *>(vaqPropertiesObject());
    }

    QVariant vaqDisplayValue() const override { return currentText(); }
    void vaqSetDisplayValue(const QVariant &value) override;
    QString vaqEditText() const override { return currentText(); }
};
