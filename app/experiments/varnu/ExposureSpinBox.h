#pragma once

#include <QSpinBox>

// The exposure box of the camera settings, whose range is the camera's. A
// number typed above the range is kept while it is typed and becomes the
// range's end when the edit ends (Enter, or the focus leaving), so the box
// shows the exposure the camera gets; a plain spin box refuses the last
// keystroke instead and keeps a tenth of the number.
class ExposureSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit ExposureSpinBox(QWidget* parent = nullptr);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    // The whole number typed; false when the text is none.
    bool typedNumber(const QString& input, long long* number) const;
};
