#pragma once

#include <QSpinBox>

// A number box that takes any whole number while typing and brings it into its range when the typing
// ends (Enter or leaving the field): "20000" in a box of 1 to 10000 becomes 10000, where a plain
// QSpinBox would refuse the last digit and keep 2000.
class ClampingSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
