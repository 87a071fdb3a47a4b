/*
 * Spin box whose typed number may run past the maximum. validate lets such text stand as
 * Intermediate while it is typed, and fixup then replaces it with the maximum's text. Both go
 * through typedNumber, which strips the prefix and suffix and parses the rest with the widget's
 * locale.
 */
#include "ExposureSpinBox.h"

ExposureSpinBox::ExposureSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

bool ExposureSpinBox::typedNumber(const QString& input, long long* number) const {
    QString text = input;
    if (text.startsWith(prefix())) {
        text.remove(0, prefix().size());
    }
    if (!suffix().isEmpty() && text.endsWith(suffix())) {
        text.chop(suffix().size());
    }
    bool ok = false;
    *number = locale().toLongLong(text.trimmed(), &ok);
    return ok;
}

QValidator::State ExposureSpinBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    long long number = 0;
    // Only text the base class calls Invalid is widened. With maximum 2000, typing 20000 is kept;
    // text that does not parse stays Invalid.
    if (state == QValidator::Invalid && typedNumber(input, &number) && number > maximum()) {
        return QValidator::Intermediate;
    }
    return state;
}

void ExposureSpinBox::fixup(QString& input) const {
    long long number = 0;
    if (typedNumber(input, &number) && number > maximum()) {
        input = textFromValue(maximum());
        return;
    }
    QSpinBox::fixup(input);
}
