#include "base/StationSettings.h"

#include <QTextCodec>

namespace {

// Reads text as UTF-8 where it is valid UTF-8 and as Latin-1 where it is
// not; writes UTF-8. One instance for the program: QTextCodec registers
// every codec it makes and deletes them all when the program ends.
class Utf8ElseLatin1Codec : public QTextCodec {
  public:
    static Utf8ElseLatin1Codec* instance() {
        static Utf8ElseLatin1Codec* const codec = new Utf8ElseLatin1Codec;
        return codec;
    }

    QByteArray name() const override { return QByteArrayLiteral("x-station-utf-8-else-latin-1"); }
    // Outside the range of registered character sets.
    int mibEnum() const override { return -3000; }

  protected:
    // Each call is one whole run of text (QSettings hands over no state).
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override {
        Q_UNUSED(state);
        if (isUtf8Text(QByteArray::fromRawData(in, length))) {
            return m_utf8->toUnicode(in, length);
        }
        return QString::fromLatin1(in, length);
    }
    QByteArray convertFromUnicode(const QChar* in, int length,
                                  ConverterState* state) const override {
        return m_utf8->fromUnicode(in, length, state);
    }

  private:
    Utf8ElseLatin1Codec() : m_utf8(QTextCodec::codecForName("UTF-8")) {}

    QTextCodec* const m_utf8;
};

}  // namespace

StationSettings::StationSettings(const QString& filePath)
    : QSettings(filePath, QSettings::IniFormat) {
    setIniCodec(Utf8ElseLatin1Codec::instance());
}

bool isUtf8Text(const QByteArray& content) {
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}
