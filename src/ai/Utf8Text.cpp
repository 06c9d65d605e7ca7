/*
 * Decodes strictly: a single invalid sequence discards the whole text instead of leaving
 * replacement characters.
 */
#include "ai/Utf8Text.h"

#include <QStringDecoder>

namespace Utf8Text {

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so hasError is read afterwards.
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace Utf8Text
